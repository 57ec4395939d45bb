#pragma once
// What conversations reach of the game outside the talk library (the interface, the trigger
// scripts, the camera, the world clock): function pointers the game fills at start-up. An unset
// hook does nothing and answers its neutral value; the first call of each is logged
// ("talk: no <hook> hook").

#include <cstdint>

class ConversationLine;
class Item;
class ItemHandle;
class JournalBook;

struct TalkHooks {
    // The diary: the line's displayed text appended as an entry, under the real date when realDate.
    void (*appendDiaryLine)(const ConversationLine& line, bool realDate) = nullptr;
    // Merchant list n (a book text of "#<type>" lines) as a buying or selling page; the open book.
    JournalBook* (*openMerchantBuyPage)(int list) = nullptr;
    JournalBook* (*openMerchantSellPage)(int list) = nullptr;
    // Whether the avatar carries an item of a type list n names.
    bool (*hasGoodsForMerchant)(int list) = nullptr;
    // The interface bar reports element n available (8: the journal).
    bool (*barElementAvailable)(int element) = nullptr;
    // The interface bar makes its map element available (on) or takes it away.
    void (*enableMap)(bool on) = nullptr;
    // The interface bar plays the pick-up sound of the item (nothing without an interface bar).
    void (*playPickupSound)(Item* item) = nullptr;
    // Runs trigger script which (0..3) of the item at once.
    void (*triggerItem)(Item* item, int which) = nullptr;
    // Runs trigger effect n for the item at once.
    void (*runTriggerEffect)(int effect, Item* item) = nullptr;
    // The running scripted camera (an identity only), null when none runs.
    const void* (*scriptedCamera)() = nullptr;
    // The world clock: clock units since midnight (540000 an hour) and the day count.
    std::uint32_t (*clockTimeOfDay)() = nullptr;
    std::int32_t (*clockDay)() = nullptr;
    // Puts the item down at a free spot near the avatar.
    void (*dropNearAvatar)(ItemHandle& item) = nullptr;
    // Starts the ritual that brings spirit NPC npc back at the marker item, with the talk's other item.
    void (*startSpiritReturn)(Item* marker, Item* other, int npc) = nullptr;
};

// The hooks the game installed (all unset until then).
const TalkHooks& talkHooks();
void setTalkHooks(const TalkHooks& hooks);
// Logs "talk: no <name> hook" the first time an unset hook of that name is called.
void reportMissingTalkHook(const char* name);
