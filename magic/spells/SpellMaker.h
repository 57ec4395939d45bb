#pragma once
// The maker of a spell class for the spell classes' table: a new process of the class, cast with
// the arguments.

#include <cstdint>

class Item;
class Spell;

template <class T>
Spell* makeSpell(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex)
{
    return new T(caster, target, castFlags, castAnimation, endCallbackIndex);
}
