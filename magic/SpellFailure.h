#pragma once
// The process a refused cast starts in place of its spell: spell 46, never saved. It keeps the
// number of the spell that was refused and ends on its first run.

#include "magic/Spell.h"

class SpellFailure : public Spell {
public:
    static constexpr int SpellNumber = 46;

    SpellFailure(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex,
                 int refusedSpellId);

    void run() override;

    int getRefusedSpellId() const { return refusedSpellId; }

private:
    int refusedSpellId = 0;
};
