#pragma once
// One row of the spell table: what a spell costs, whom it may target, the damage it deals and the
// words that bind it.

#include <cstdint>
#include <string>

struct SpellInfo {
    // Bits of flags: which targets are valid.
    static constexpr std::uint32_t NoTarget = 0x2;       // any target, or none, passes
    static constexpr std::uint32_t MarkerTarget = 0x4;   // a spell target marker (item type 1782)
    static constexpr std::uint32_t AnyItem = 0x8;        // any live item
    static constexpr std::uint32_t NpcTarget = 0x10;     // an NPC's item (type below 512)

    std::int32_t id = 0;             // 1..47
    std::int32_t targetMode = 0;     // 0, 1, 2, 3 or 5; creatures file their spell lists by it
    std::uint32_t flags = 0;
    std::uint32_t damageTypes = 0;   // damage-type bits
    std::uint8_t minDamage = 0;
    std::uint8_t maxDamage = 0;
    float manaPerSecond = 0.0f;      // upkeep of a lasting spell
    std::uint8_t manaCost = 0;       // taken when the spell is cast
    std::uint8_t reagents = 0;       // reagent bits needed to bind the spell
    std::uint8_t hasDuration = 0;    // 1 for lasting spells
    std::string incantation;
    std::string name;
};
