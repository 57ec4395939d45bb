#pragma once
// Spell 36: a full storm of acid rain is called over the camera's surroundings, and while it lasts
// one of the caster's combat targets (collected once, when the rain begins) is burnt every 4000 ms
// of game time. The spell lasts while the caster pays upkeep, or 30000 ms of game time with
// castFlags bit 0; at its end the storm goes back to where it was with its old intensity, or,
// while a twin of the same caster runs on, the twin takes the saved storm over. result 0 while
// casting (stage 2 glow, 3 storm call, 5 targets), 1 while it rains.
//
// Saved layer, after the Spell record: u32 version 1, f32 hitRate, f32 sinceLastHit, i32
// targetCount (0 to 32), that many saved item handles, f32 savedStormIntensity, 3 x f32
// savedStormPosition, 4 reserved u32.

#include "core/Vector3.h"
#include "magic/Spell.h"
#include "world/ItemHandle.h"

#include <array>

class SpellAcidRain : public Spell {
public:
    static constexpr int SpellNumber = 36;
    static constexpr int ProcType = 142;
    static constexpr int MaxTargets = 32;
    static constexpr std::uint32_t ItemCastDurationMs = 30000;
    static constexpr std::int32_t AcidStormFlags = 8;

    SpellAcidRain(Item* caster, Item* target, std::uint32_t castFlags, int castAnimation, int endCallbackIndex);
    // Blank, for loading.
    SpellAcidRain();

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void saveState(SpellSnapshotNode&) override {}
    void restoreState(SpellSnapshotNode&) override {}

    int getTargetCount() const { return targetCount; }
    const Vector3& getSavedStormPosition() const { return savedStormPosition; }
    float getSavedStormIntensity() const { return savedStormIntensity; }
    // Takes a twin's saved storm over: this spell skips (or repeats no) storm call of its own.
    void takeStormFrom(const SpellAcidRain& twin);

    static void registerClass();

private:
    SpellAcidRain* liveTwin();
    // Whether the storm was called (by this spell or a twin before it).
    bool holdsStorm() const { return result == 1 || stage == 5; }
    void hit(Item* casterItem);

    Vector3 savedStormPosition;
    float savedStormIntensity = 0.0f;
    std::uint32_t duration = ItemCastDurationMs;
    std::array<ItemHandle, MaxTargets> targets;
    std::int32_t targetCount = 0;
    float sinceLastHit = 0.0f;
    float hitRate = 0.25f;
};
