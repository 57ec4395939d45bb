#pragma once
// Spell 12: cures the caster (whatever was aimed at) of poison and of a charm at the cast
// animation's contact, or at its end without one, or at once when cast instantly or by a caster
// that does not animate. result is the phase (1 once the effect started); stage 2 waits for the
// animation, stage 3 cures and ends.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellCure : public Spell {
public:
    static constexpr int SpellNumber = 12;
    static constexpr int ProcType = 118;

    SpellCure(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellCure();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}
};
