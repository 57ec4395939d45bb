#pragma once
// Spell 33: the ground shakes for 20000 ms of game time. The camera shakes, and every 1000 to 3999
// ms one of the caster's combat targets, chosen at random, takes the spell's damage with a small
// effect from the caster to it. While time is stopped the quake neither advances nor strikes; a
// caster that is gone or no NPC strikes nobody, and the quake runs on until its time is up.
// upkeepMs counts the game time since the quake began. result stays 0; stage 2 casts, 3 quakes.
//
// Saved layer, after the Spell record: u32 version 1, i32 nextQuake, f32 duration, 4 reserved u32.

#include "magic/Spell.h"

class SpellEarthquake : public Spell {
public:
    static constexpr int SpellNumber = 33;
    static constexpr int ProcType = 139;
    static constexpr float Duration = 20000.0f;
    static constexpr std::int32_t ShakeStrength = 40;

    SpellEarthquake(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellEarthquake();

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    std::int32_t getNextQuake() const { return nextQuake; }

    static void registerClass();

private:
    void strike();

    std::int32_t nextQuake = 0;
    float duration = Duration;
};
