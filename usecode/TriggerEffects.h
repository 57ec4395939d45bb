#pragma once
// The numbered one-off story effects a trigger script (action 61) or a conversation orders: lights,
// view roll, the avatar's belongings, the helm, the end of the game, the starting skills, the
// scripted camera's end and a few latches. Services of other subsystems come through hooks the
// game fills in; an effect whose hook is empty is noted once and does nothing.

#include <cstdint>

#include "npc/NPCDataManager.h"

class Item;

struct TriggerEffectHooks {
    // Relights every model in the camera draw list.
    void (*relightView)() = nullptr;
    // The world view's roll in radians.
    void (*setViewRoll)(float radians) = nullptr;
    // The avatar is in combat; its combat-mode key is pressed once.
    bool (*avatarInCombat)() = nullptr;
    void (*pressCombatKey)() = nullptr;
    // Effects 12, 13 and 14 on the avatar's and the companion's inventories.
    void (*takeBelongings)() = nullptr;
    void (*returnBelongings)() = nullptr;
    void (*clearInventory)() = nullptr;
    // The avatar takes the nearest helm, or leaves the helm or the oars.
    void (*takeHelm)() = nullptr;
    void (*leaveHelm)() = nullptr;
    // Opens the journal book through heads-up element 8.
    void (*openJournal)() = nullptr;
    // The interface sounds on or off.
    void (*setInterfaceSounds)(bool on) = nullptr;
    // Seats the avatar on the mount in place of the built-in seating (the attachment point only);
    // false when the mount has no seat.
    bool (*seatOnMount)() = nullptr;
    // The shrine-cleansing step on the item.
    void (*shrineStep)(Item* item) = nullptr;

    static TriggerEffectHooks& get();
};

// Runs the effect on the item; numbers without an entry do nothing.
void runTriggerEffect(int effect, Item* item);
// An NPC marked peaceful (state flag 0x80, set by action 93) loses the mark and its combatant is
// told to engage; nothing for an NPC without the mark.
void releasePeacefulMark(int npc);
// After a map change that leaves the avatar and the companion aboard the mount: the three bodies'
// collision objects await their first placement again, the mount's body is refreshed, the avatar's
// collision goes off and the companion's controller takes state bit 0x200, both are set down at
// their own x and y (the avatar at height 2153, the companion at 2314) keeping their headings, and
// both ride the mount's moving support. Nothing without all three characters.
void seatRidersOnMount();
// The schedules of the mount and the companion take a step at once (their activities start again
// after a map change ended them); nothing without the activity manager.
void refreshRiderSchedules();
// What a map change does once the avatar stands at its destination: the riders' schedules are
// refreshed and, when effect 23 set the map-change latch, the latch is cleared and the avatar and the
// companion are seated on the mount (one crossing a latch).
void settleAfterMapChange();
// Bit 14 of the avatar movement controller's state word; false without a controller.
bool avatarBreathesFreely();

// Set by effect 21 and read by the rain, which then neither fetches the avatar's body nor sweeps it;
// nothing clears it and it is not saved. Effect 23's map-change latch is kept with the NPC data
// manager, which reads it when it binds bodies.
extern bool weatherLatch;
