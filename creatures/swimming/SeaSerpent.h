#pragma once
// The sea serpent cruises below the surface; when the avatar comes near it rises toward the
// surface, breathes an effect from its head at its target that does area damage where the effect
// ends, and dives again.

#include "creatures/swimming/SwimmingCombatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class PoofEmitter;

class SeaSerpentCombatant : public SwimmingCombatant {
public:
    static constexpr std::int32_t BreathDone = 7;
    static constexpr std::int32_t Rise = 9;
    // swimFlags: the avatar is near, and the same a step before.
    static constexpr std::uint32_t AvatarNear = SubclassFlag;
    static constexpr int BreathAnimation = 235;
    static constexpr int BreathEffect = 1004;
    static constexpr std::uint32_t BreathCooldownMs = 6000;

    explicit SeaSerpentCombatant(int npc);

    void attack() override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onEffectDone(int status, int value) override;
    bool combatStep(std::uint32_t frameStep) override;
    // The breath's clip, or one of every swimmer's.
    bool resumeSpecialClip() override;
    // Rises toward the surface until within the rise margin, then breathes.
    void breach() override;
    int chooseNextState() override;
    // The rise (state 9).
    void extraStateStep() override;

    virtual void watchAvatar();
    void swoop() override;
    // Where the avatar is, and whether it is near (within 0.89 of the sight range) or in range.
    void refreshAvatar();

    ItemHandle breathTarget;
    std::int32_t breathFlags = 0;
    std::uint32_t breathTimes[2] = {0, 0};
    Vector3 swoopPoint;
    std::uint32_t breathCooldown = 0;
    float riseMargin = 60.0f;
};
