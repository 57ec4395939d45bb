#pragma once
// The magic system's cast as the creature classes call it: caster, spell number, target (or null),
// parameter word, caster animation (-1: the spell's own) and the frame-callback entry that reports
// the cast's end (0: none). The game installs it; without it every cast is refused. Tests put a
// recorder in its place.

#include "world/ItemHandle.h"

#include <cstdint>

class Item;
class Process;

struct CreatureCast {
    // The spell's process, null when the cast was refused.
    Process* spell = nullptr;
    // The creature a raising spell made, when it made one.
    ItemHandle created;
};

// What a creature reads of a spell's row in the spell table.
struct CreatureSpellRow {
    int number = 0;
    int targetMode = 0;
    std::uint32_t flags = 0; // 0x2 no target, 0x4 a place, 0x10 a creature
    int minDamage = 0;
    int maxDamage = 0;
    int manaCost = 0;
};

struct CreatureSpellCaster {
    // The spell's row; false for a number without one (and while no game is installed).
    static inline bool (*spellRow)(int spell, CreatureSpellRow& row) = nullptr;
    // Whether the spell cast by the caster is still in effect.
    static inline bool (*isSpellActive)(int spell, Item* caster) = nullptr;

    using Cast = CreatureCast (*)(Item* caster, int spell, Item* target, std::uint32_t parameter, int animation,
                                  int callback);
    static inline Cast cast = nullptr;

    static CreatureCast castSpell(Item* caster, int spell, Item* target, std::uint32_t parameter, int animation,
                                  int callback)
    {
        return cast ? cast(caster, spell, target, parameter, animation, callback) : CreatureCast{};
    }
};
