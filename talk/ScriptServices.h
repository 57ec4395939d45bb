#pragma once
// What dialogue scripts do to the world: story flags, items and gold, levels, mana, areas, time,
// weather, triggers, fights and the journal. ConversationProcess takes these operations as its
// own, so scripts call them by their plain names. An NPC argument is a record of npcTable (record
// 0 the avatar); "the NPC's items" are the contents of its item, searched depth first through
// containers. A record without an item, or an item the search does not find, makes the tests
// answer false or 0 and the changes do nothing. Every item given, taken or changed in quantity is
// logged as "talk: item <type> <signed count> tag <tag> NPC <n>" (a stack counts its quantity).

#include "world/ItemHandle.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ConversationLine;
class Item;
class JournalBook;
class NPCRecord;

class ScriptServices {
public:
    static constexpr int GoldType = 908;
    static constexpr int SpiritMarkerType = 1134;
    static constexpr int JournalElement = 8;
    static constexpr int MaxLevel = 3;

    virtual ~ScriptServices() = default;

    // Story flags: true when the flag's byte is not 0; set makes it 1, clear 0. Numbers outside
    // 0..1023 read false and write nothing.
    static bool getFlag(int n);
    static void setFlag(int n);
    static void clearFlag(int n);

    // Tag 0: an item of exactly the type; otherwise one whose base type is the type and whose tag
    // equals the tag.
    static bool hasItem(NPCRecord* npc, int type, int tag);
    // A new item of the type for the NPC (its inventory, else the ground at it) with the tag. For
    // the avatar, a new item that went into a container plays the interface bar's pick-up sound
    // when the low byte of pickupSound is set. Types 4938, 4956, 5450, 5465, 5496 and 5508 get
    // property 83 = 2. A quantity above 1 makes the item a stack of that many. The item, or null.
    static Item* giveItem(NPCRecord* npc, int type, int tag, int pickupSound, int quantity = 0);
    // Destroys the item hasItem finds, with everything inside it.
    static void takeItem(NPCRecord* npc, int type, int tag);
    // Quantity (property 17) of the first item of exactly the type; 0 when none.
    static int countItem(NPCRecord* npc, int type);
    // Gold (type 908) for the avatar: a pile of the amount joins its gold up to 9999 and the rest
    // is put down near it. Otherwise the amount is added to the first item of the type; nothing
    // when the NPC has none.
    static void giveItemQuantity(NPCRecord* npc, int type, int amount);
    // The amount added to the first item of the type, or a new stack of it when the NPC has none.
    static void giveQuantity(NPCRecord* npc, int type, int amount, int pickupSound);
    // Subtracts from the first item of the type, destroying it at 0 or below.
    static void removeItemQuantity(NPCRecord* npc, int type, int amount);

    // Levels 0 to 3: the record's attribute levels (above 3 read 3); the avatar's weapon levels as
    // stored; a raise adds 1 below 3.
    static int getStrengthLevel(NPCRecord* npc);
    static int getDexterityLevel(NPCRecord* npc);
    static int getIntelligenceLevel(NPCRecord* npc);
    static int getFistLevel();
    static int getOneHandedLevel();
    static int getTwoHandedLevel();
    static int getStaffLevel();
    static int getRangedLevel();
    static void raiseFistLevel();
    static void raiseOneHandedLevel();
    static void raiseTwoHandedLevel();
    static void raiseStaffLevel();
    static void raiseRangedLevel();
    static void healNpc(NPCRecord* npc, int amount);
    // The karma of the scripts: a gain raises maximum mana and mana, a loss lowers both (not below 0).
    static void adjustMaxMana(NPCRecord* npc, int amount);
    // Mana plus the amount, kept within 0 and the maximum.
    static void addMana(NPCRecord* npc, int amount);
    static bool isAvatarWounded();
    static bool hasJournal();

    // Whether the item's test point (its position raised by half its model's height, 32 without a
    // model in the fast area) lies in area entry n; false off the current map.
    bool isSpeakerInArea(int area) const;
    static bool isNpcInArea(NPCRecord* npc, int area);
    // Weather level 0 (clear) to 4 (storm) at the speaker.
    int getWeatherAtSpeaker() const;
    // The world clock as hours x 100 + minutes (0 to 2359), its day count and the minute of the hour.
    static int getTimeOfDay();
    static int getDay();
    static int getMinute();

    // Runs trigger script which (0..3) of the NPC's item at once. A scripted camera the script
    // started while the talk is staged holds the talk until it ends (triggerCamera).
    void triggerItem(NPCRecord* npc, int which);
    // Runs trigger effect n for the speaker at once.
    void runTriggerEffect(int effect);
    // Both items existing and in the fast area: the fight starts now and again when the staging ends.
    void setEnemy(NPCRecord* attacker, NPCRecord* target);
    // The same with the speaker as attacker; both items need only exist.
    void setSpeakerEnemy(NPCRecord* target);
    // An NPC kept out of target searches (state bit 0x80) loses the mark and its combatant enters
    // combat with no target; nothing when the mark is clear.
    static void makeNpcCombatReady(NPCRecord* npc);
    // The ritual bringing the spirit back, at the item of type 1134 with the tag on the current map.
    void startSpiritReturn(int npc, int tag);
    // The first item of the type with the tag within 12800 units of the avatar, or null.
    static Item* findNearbyItemOfType(int type, int tag);

    // The line's displayed text appended to the diary (headed by the real date when dated); the
    // line is freed.
    static void addJournalEntry(std::unique_ptr<ConversationLine> line, bool dated);
    // Only while the guard flag reads 0: the flag becomes 1 and the entry is written.
    static void addJournalEntryOnce(int guard, std::unique_ptr<ConversationLine> line, bool dated);

    // The merchant list operations of the interface.
    static bool hasGoodsForMerchant(int list);
    static JournalBook* openMerchantBuyPage(int list);
    static JournalBook* openMerchantSellPage(int list);

protected:
    // The conversation's own item (the speaker) and the talk event's other item; null when none.
    virtual Item* scriptSpeaker() const = 0;
    virtual Item* scriptOtherItem() const = 0;
    // True while the talk is staged.
    virtual bool scriptStaged() const = 0;
    // The item whose trigger scripts stand for the NPC: its record's item, null when none.
    virtual Item* scriptTriggerItem(NPCRecord* npc) const;
    // The fight starts now and is kept for the end of the staging.
    void requestFight(Item* attacker, Item* target);

    // Set by setEnemy and setSpeakerEnemy: the fight to start when the staging ends.
    std::int32_t fightPending = 0;
    ItemHandle fightAttacker;
    ItemHandle fightTarget;
    // Fights the script asked for before the last one (another attacker or target), in order.
    std::vector<std::pair<ItemHandle, ItemHandle>> earlierFights;
    // 1 while a trigger fired by the script holds the camera; cameraMoved once the talk (or a
    // trigger) moved the camera.
    std::int32_t triggerCamera = 0;
    std::int32_t cameraMoved = 0;
};
