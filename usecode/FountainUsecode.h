#pragma once
// The fountain (type 1861): drinking from it refreshes, heals, restores mana, poisons or only
// signals its trigger, by its item flags 0x1C000, with a message over the fountain.

#include "world/UsecodeArgs.h"

constexpr int fountainType = 1861;
void drinkFountain(UsecodeArgs* args);
