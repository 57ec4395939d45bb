#pragma once
// What the avatar's own controllers need of the game beyond the two-footed hooks: its breath in
// the NPC record, the breath display, poison, an active spell, its armour's defence, the run keys
// and a script's hold on it. The game installs them; a missing hook does nothing (or answers
// "no").

#include <cstdint>

struct AvatarBreath {
    int air = 0;
    int maxAir = 0;
    int fullAir = 0;
};

struct AvatarMoveHooks {
    // The avatar's breath; false without an avatar record.
    bool (*readBreath)(AvatarBreath& breath) = nullptr;
    void (*setAir)(int air) = nullptr;
    // Shows or hides the breath display (element 2 of the heads-up bar).
    void (*showBreathDisplay)(bool shown) = nullptr;
    // Poisons the avatar by amount.
    void (*poisonAvatar)(int amount) = nullptr;
    // Whether the avatar has an active spell of the id.
    bool (*spellActive)(int spell) = nullptr;
    // The shield's and the worn armour's defence without randomness, summed.
    int (*armourDefence)() = nullptr;
    // The best armour total the avatar could wear.
    int (*bestArmourTotal)() = nullptr;
    // Caps Lock is toggled on; a Shift key is held.
    bool (*capsLockOn)() = nullptr;
    bool (*shiftHeld)() = nullptr;
    // A script holds the avatar.
    bool (*heldByScript)() = nullptr;

    static AvatarMoveHooks& get();
};
