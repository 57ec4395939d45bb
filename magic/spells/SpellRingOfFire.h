#pragma once
// Spell 27: a ring of fire spreads from the caster. The spell only casts: it starts the ring and
// hands it to a FireRingWatcher, which burns what the ring reaches, and ends. result stays 0;
// stage 2 casts, 3 starts the ring.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellRingOfFire : public Spell {
public:
    static constexpr int SpellNumber = 27;
    static constexpr int ProcType = 133;

    SpellRingOfFire(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellRingOfFire();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}
};
