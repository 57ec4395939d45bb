#pragma once
// Spell 47, the creatures' heavier stone: formed in front of the caster, thrown from the caster,
// a wider damage area of the table's damage; castFlags of 0x10000 or more carry the effect's
// parameter in their high 16 bits.

#include "magic/spells/StoneSpell.h"

class SpellBigStone : public StoneSpell {
public:
    static constexpr int SpellNumber = 47;
    static constexpr int ProcType = 169;
    static constexpr int DamageRadius = 70;

    SpellBigStone(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    SpellBigStone();
    void resetKind();
};
