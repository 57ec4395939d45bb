#pragma once
// Spell 1: a stone raised in the caster's hand is thrown at the target; the stone item it was made
// from stays in the world.

#include "magic/spells/StoneSpell.h"

class SpellStone : public StoneSpell {
public:
    static constexpr int SpellNumber = 1;
    static constexpr int ProcType = 107;
    static constexpr int DamageRadius = 64;

    SpellStone(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellStone();
    // Sets the procType and class name again.
    void resetKind();
};
