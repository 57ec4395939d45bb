#pragma once
// Spell 4: puts out a fire item, or cools everything around a place. At the contact the target
// receives a damage event of amount 0 with the water bit; at a spell target marker, area damage of
// amount 0 with the water bit reaches the items and NPCs within 32 of it.

#include "magic/spells/ContactSpell.h"

class SpellDouse : public ContactSpell {
public:
    static constexpr int SpellNumber = 4;
    static constexpr int ProcType = 110;
    static constexpr int PlaceRadius = 32;

    SpellDouse(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellDouse();

    // An item whose type's base type is 576 or whose own type is 3757; or a spell target marker
    // with an item of base type 3757 in the square of half-size 32 around it.
    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

protected:
    bool contact() override;
};
