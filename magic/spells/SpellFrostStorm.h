#pragma once
// Spell 32: a frost storm around the caster. The spell only casts and waits: it starts the storm
// effect with the rolled damage and the storm's duration (300 ticks), which carry the damage, and
// ends when the storm's main particle has ended. result 0 while casting (the storm starts in the
// first step), 1 once the cast animation's hook came (or at once without one); stage 2 holds the
// cast pose, 3 waits for the storm.
//
// Saved layer, after the Spell record: u32 version 1 and 4 reserved u32.

#include "magic/Spell.h"

class SpellFrostStorm : public Spell {
public:
    static constexpr int SpellNumber = 32;
    static constexpr int ProcType = 138;
    static constexpr int StormTicks = 300;

    SpellFrostStorm(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellFrostStorm();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void onCastContact(int animationId, int value) override;
    void onCastAnimationEnd(int animationId) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    static void registerClass();

private:
    void released();
};
