#pragma once
// Direct damage handed to CombatSystem::applyDamage (spells, traps, falls, scripted harm).

#include "core/Vector3.h"

#include <cstdint>

struct DamageInfo {
    // Scatter the hit point up to 500 units around the victim in x and y.
    static constexpr std::uint32_t Scatter = 0x1;
    // Apply the victim's resistances and armour.
    static constexpr std::uint32_t Resisted = 0x4;
    // Damage type bits exactly this value give the victim no damage reaction (poison ticks).
    static constexpr std::uint32_t Unfelt = 256;

    std::int32_t target = -1; // NPC number of the victim
    std::int32_t amount = 0;  // before multipliers and armour
    Vector3 position;         // source point of the damage
    std::uint32_t flags = 0;
    std::uint32_t damageTypes = 0; // bit n = damage type n
    std::int32_t attacker = -1;    // NPC number, -1 none
};
