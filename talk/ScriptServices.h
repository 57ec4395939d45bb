#pragma once
// What dialogue scripts do to the world: story flags, areas, time, weather and fights.
// ConversationProcess takes these operations as its own, so scripts call them by their plain
// names. An NPC argument is a record of npcTable (record 0 the avatar). A record without an item
// makes the tests answer false or 0 and the changes do nothing.

#include "world/ItemHandle.h"

#include <cstdint>

class Item;
class NPCRecord;

class ScriptServices {
public:
    virtual ~ScriptServices() = default;

    // Story flags: true when the flag's byte is not 0; set makes it 1, clear 0. Numbers outside
    // 0..1023 read false and write nothing.
    static bool getFlag(int n);
    static void setFlag(int n);
    static void clearFlag(int n);

    // Whether the NPC's item's test point (its position raised by half its model's height, 32
    // without a model in the fast area) lies in area entry n; false off the current map.
    static bool isNpcInArea(NPCRecord* npc, int area);
    // Weather level 0 (clear) to 4 (storm) at the speaker.
    int getWeatherAtSpeaker() const;
    // The world clock as hours x 100 + minutes (0 to 2359).
    static int getTimeOfDay();

    // The speaker attacks the target (both items need only exist): the fight starts now and again
    // when the staging ends.
    void setSpeakerEnemy(NPCRecord* target);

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
