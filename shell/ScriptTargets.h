#pragma once
// Where the game sends the actions of its test script (ScriptedInput): messages into the game
// window's queue, screenshots of the world view, the fixed view, story flags, and the player
// character's gifts and uses through the game view's own paths, world effects, and the picks of
// conversations' choice lists.

#include <cstdint>

#include "shell/ScriptedInput.h"

class Item;

class ScriptTargets {
public:
    // The running game's targets. A screenshot holds until the world view has drawn a frame with
    // no cell load of the fast area in flight, or, while a gump freezes the world, any frame; give, drop
    // and use hold until the player character stands
    // in the world, use also while the use before it plays its use animation and until an item of
    // the type is shown (after MaxUseHoldMs of paced time in the world with none shown it is
    // reported and dropped); an effect holds until the player character stands in the world.
    static ScriptedInput::Targets game();
    static constexpr std::uint32_t MaxUseHoldMs = 60000;

    // The player character's item is in the world with its movement controller, under the game view.
    static bool playerInWorld();
    // One item of the type (a stack of count, with the tag) made at the player character and taken into its
    // backpack as a picked-up item is, the backpack first given to a player character without one;
    // false when the type is unknown or the backpack does not take it, which destroys the item.
    static bool give(int type, int count, int tag = 0);
    // The player character's carried item of the type (the first found, depth first through its
    // bags) lifted out of its container and let go over the world at (x, y) on the ground there,
    // as a drag out of its pack window released over that spot drops it; false when it carries none.
    static bool drop(int type, int x, int y);
    // The shown item of the type nearest to the player character (not the character itself), or null.
    // A generic NPC's type also finds the people of its kind (its runtime copies).
    static Item* nearestShown(int type);
};
