#pragma once
// The spell classes by spell number: how castSpell makes a spell's process, how a carried lasting
// spell is made blank again, and the class's own target check. Each class registers itself; a
// number without a class makes nothing.

#include <cstdint>

class Item;
class Spell;

class SpellClasses {
public:
    using Maker = Spell* (*)(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation,
                             int endCallbackIndex);
    using BlankMaker = Spell* (*)();
    // Whether the spell may be cast by the caster on the target.
    using CastCheck = bool (*)(Item* caster, Item* target);

    // Ignored for numbers outside 1..47. Null clears.
    static void set(int spell, Maker maker, BlankMaker blank = nullptr, CastCheck check = nullptr);
    static void clear();

    // The new spell process, or null when the number has no class.
    static Spell* make(int spell, Item* caster, Item* target, std::uint32_t castFlags, int castAnimation,
                       int endCallbackIndex);
    static Spell* makeBlank(int spell);
    // True when the class has no check of its own.
    static bool canCastOn(int spell, Item* caster, Item* target);
};
