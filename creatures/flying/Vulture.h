#pragma once
// The vulture soars in circles, lands on blood to feed (walking on the ground meanwhile), flies to
// the remains when another creature dies, and attacks with dives.

#include "creatures/flying/FlyingCombatant.h"

#include <cstdint>

class VultureMovementController;

class VultureCombatant : public FlyingCombatant {
public:
    static constexpr std::int32_t Soar = 5;
    // flightFlags: walking on the ground (set on landing).
    static constexpr std::uint32_t OnGround = 0x400;
    static constexpr int BloodType = 3759;
    static constexpr int VultureType = 3;

    explicit VultureCombatant(int npc);

    void attack() override;
    void onCombatantDied(Combatant* other) override;
    void pickHeading(bool reverse) override;
    void approachPerch() override;
    // Feeding.
    void perchedStep() override;
    // Soaring (state 5).
    void extraStateStep() override;
    int chooseNextState() override;
    void setFlightState(int state) override;
    void onAttackDone() override;

    std::int32_t feedingMin = 1000, feedingMax = 3000;
    std::int16_t circlingDirection = 0;
    float circlingRate = 20.0f;
    std::uint32_t lastSoaringTick = 0;
    // The creature type of a combatant that just died, -1 for none.
    std::int32_t pendingDeath = -1;

private:
    VultureMovementController* wings() const;
    void takeOff();
    void useClimbing();
    void useGliding();
};
