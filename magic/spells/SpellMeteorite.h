#pragma once
// Spell 13: after the conjuring a meteor falls on the target from 1500 units up along a slightly
// slanted line with open sky, and where its particle ends it bursts and damages everything within
// 128 (the caster spared). Cast only at a target with open sky straight above. result is the phase
// (0 casting and falling, 1 impact); stage walks 2, 3 and 5.
//
// Saved layer, after the Spell record: u32 version 1, the meteor's position (3 f32) and 4
// reserved u32. Its velocity is not saved.

#include "core/Vector3.h"
#include "magic/Spell.h"

class SpellMeteorite : public Spell {
public:
    static constexpr int SpellNumber = 13;
    static constexpr int ProcType = 119;
    static constexpr float SkyHeight = 1500.0f;
    static constexpr std::uint32_t DamageBits = 0x42;
    static constexpr int DamageRadius = 128;

    SpellMeteorite(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellMeteorite();

    // Whether nothing is in the way from the target straight up 1500 units.
    static bool canCastOn(Item* caster, Item* target);
    static void registerClass();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    const Vector3& getMeteorPosition() const { return meteorPosition; }

private:
    void launch();

    Vector3 meteorPosition;
    Vector3 meteorVelocity;
};
