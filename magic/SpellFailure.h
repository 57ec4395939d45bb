#pragma once
// The process a refused cast starts in place of its spell: spell 46, never saved (procType 0). It
// plays the cast animation and the failure effect at the caster with the flourish of the refused
// spell's element, then on its next run reports to the end callback and ends. A caster that is no
// NPC ends it at once.

#include "magic/Spell.h"

class SpellFailure : public Spell {
public:
    static constexpr int SpellNumber = 46;

    // kind: the refused spell's number; its element is kind mod 4 (the sign of kind), 0 taken as 4.
    SpellFailure(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex,
                 int kind);

    void run() override;

    // 1 earth, 2 air, 3 fire, 4 water.
    static int failureKindOf(int kind);
    int getFailureKind() const { return failureKind; }

private:
    int failureKind = 4;
};
