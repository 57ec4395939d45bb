#pragma once
// What dialogue scripts do to the world: story flags, levels, areas, time, weather, triggers,
// fights and the journal.
// ConversationProcess takes these operations as its own, so scripts call them by their plain
// names. An NPC argument is a record of npcTable (record 0 the avatar). A record without an item
// makes the tests answer false or 0 and the changes do nothing.

#include "world/ItemHandle.h"

#include <cstdint>
#include <memory>

class ConversationLine;
class Item;
class NPCRecord;

class ScriptServices {
public:
    static constexpr int MaxLevel = 3;

    virtual ~ScriptServices() = default;

    // Story flags: true when the flag's byte is not 0; set makes it 1, clear 0. Numbers outside
    // 0..1023 read false and write nothing.
    static bool getFlag(int n);
    static void setFlag(int n);
    static void clearFlag(int n);

    // A new item of the type for the NPC (its inventory, else the ground at it) with the tag. For
    // the avatar, a new item that went into a container plays the interface bar's pick-up sound
    // when the low byte of pickupSound is set. Types 4938, 4956, 5450, 5465, 5496 and 5508 get
    // property 83 = 2. The item, or null.
    static Item* giveItem(NPCRecord* npc, int type, int tag, int pickupSound);

    // Levels 0 to 3: the record's attribute levels (above 3 read 3).
    static int getStrengthLevel(NPCRecord* npc);
    static int getDexterityLevel(NPCRecord* npc);
    static int getIntelligenceLevel(NPCRecord* npc);

    // Whether the NPC's item's test point (its position raised by half its model's height, 32
    // without a model in the fast area) lies in area entry n; false off the current map.
    static bool isNpcInArea(NPCRecord* npc, int area);
    // Weather level 0 (clear) to 4 (storm) at the speaker.
    int getWeatherAtSpeaker() const;
    // The world clock as hours x 100 + minutes (0 to 2359).
    static int getTimeOfDay();

    // Runs trigger script which (0..3) of the NPC's item at once. A scripted camera the script
    // started while the talk is staged holds the talk until it ends (triggerCamera).
    void triggerItem(NPCRecord* npc, int which);
    // The speaker attacks the target (both items need only exist): the fight starts now and again
    // when the staging ends.
    void setSpeakerEnemy(NPCRecord* target);

    // The line's displayed text appended to the diary (headed by the real date when dated); the
    // line is freed.
    static void addJournalEntry(std::unique_ptr<ConversationLine> line, bool dated);
    // Only while the guard flag reads 0: the flag becomes 1 and the entry is written.
    static void addJournalEntryOnce(int guard, std::unique_ptr<ConversationLine> line, bool dated);

protected:
    // The conversation's own item (the speaker) and the talk event's other item; null when none.
    virtual Item* scriptSpeaker() const { return nullptr; }
    virtual Item* scriptOtherItem() const { return nullptr; }
    // True while the talk is staged.
    virtual bool scriptStaged() const { return false; }
    // The fight starts now and is kept for the end of the staging.
    void requestFight(Item* attacker, Item* target);

    // Set by setSpeakerEnemy: the fight to start when the staging ends.
    std::int32_t fightPending = 0;
    ItemHandle fightAttacker;
    ItemHandle fightTarget;
    // 1 while a trigger fired by the script holds the camera; cameraMoved once the talk (or a
    // trigger) moved the camera.
    std::int32_t triggerCamera = 0;
    std::int32_t cameraMoved = 0;
};
