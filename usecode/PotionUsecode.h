#pragma once
// Potions and the mixing table: using a potion starts a DrinkPotionProcess with the potion's kind;
// using the mixing table (type 5649) turns the empty bottle standing on it into a potion by the one
// reagent standing on it beside the bottle.

#include "world/UsecodeArgs.h"

#include <cstdint>
#include <span>

struct PotionRow {
    int type;
    std::uint32_t kind;
};

// The ten potion types and their kinds (DrinkPotionProcess::Kind).
std::span<const PotionRow> potionRows();

// Use of a potion: a DrinkPotionProcess with the event's item as the potion and its other item as
// the drinker.
void startDrinking(UsecodeArgs* args, std::uint32_t kind);
template <std::uint32_t Kind>
void drinkPotion(UsecodeArgs* args)
{
    startDrinking(args, Kind);
}

constexpr int mixingTableType = 5649;
// The potion a bottle becomes with only that reagent on the table; 835 for any other mix.
int mixedPotion(int reagent);
void mixPotion(UsecodeArgs* args);
