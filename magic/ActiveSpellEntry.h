#pragma once
// One spell of the magic manager's active list: the spell process's table slot and its number.

#include <cstdint>

class Spell;

struct ActiveSpellEntry {
    std::int32_t pid = -1;
    std::int32_t spellId = -1;   // -1 while unknown after loading

    // The live spell under pid (a registered, unterminated Spell of a spell procType), or null.
    Spell* getSpell() const;
};
