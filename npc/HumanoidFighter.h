#pragma once
// The fight every armed humanoid class shares, standing in for the humanoid creature types whose
// own class is not built yet: with a target it draws its weapon, turns to face the target, walks
// after it (through the pathfinder, around what stands between) while it is beyond the weapon's
// reach and strikes when within it; without one it puts its weapon away and leaves the fight.

#include "npc/HumanoidCombatant.h"

class HumanoidFighter : public HumanoidCombatant {
public:
    // Facing within this many radians counts as facing the target (10 degrees).
    static constexpr float facingTolerance = 0.1745f;
    // Beyond this distance the walk after the target runs (callback value 1).
    static constexpr float runDistance = 500.0f;

    using HumanoidCombatant::HumanoidCombatant;

    bool combatStep(std::uint32_t frameStep) override;
    void attack() override;
    // The humanoid's test, and the target within the weapon's reach (both reaches subtracted,
    // height ignored).
    bool isReadyToAttack() override;

protected:
    // One decision with the target chosen and the body free.
    void fightStep();
};
