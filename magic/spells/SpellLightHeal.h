#pragma once
// Spell 8: heals its caster by 30 hit points as its effect starts (from the caster to the caster,
// whatever was aimed at) and ends when the effect's particle is gone. result is the phase: 0 not
// started, 1 the effect running.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellLightHeal : public Spell {
public:
    static constexpr int SpellNumber = 8;
    static constexpr int ProcType = 114;
    static constexpr int HealPoints = 30;

    SpellLightHeal(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellLightHeal();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}
};
