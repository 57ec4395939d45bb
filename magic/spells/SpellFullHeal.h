#pragma once
// Spell 24: the caster (whatever the target) is healed to full once its healing effect is over.
// The cast animation starts once more than 2250 ms of game time have passed since the effect
// started. result is the phase (0 before the cast animation, 1 after), stage 2 or 3 before it.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellFullHeal : public Spell {
public:
    static constexpr int SpellNumber = 24;
    static constexpr int ProcType = 130;

    SpellFullHeal(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellFullHeal();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int, int) override {}
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

private:
    float castDelayMs = 2250.0f;
};
