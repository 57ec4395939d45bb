#pragma once
// Creature type 15: a two-handed fighter whose tactics follow its health. From half health it
// closes in and steps around its target, from 15 % it holds its ground, below that it backs away
// and strikes only while the target looks elsewhere. Each step direction is used once a cycle.
//
// Saved layer, after the humanoid record: i32 version 1, i32 last move result, 6 x i32 step flags.

#include "npc/HumanoidCombatant.h"

#include <array>
#include <cstdint>

class TwoHandedFighterCombatant : public HumanoidCombatant {
public:
    static constexpr std::int32_t saveVersion = 1;
    static constexpr int WeaponType = 2640;

    explicit TwoHandedFighterCombatant(int npc);

    void attack() override;
    void onMoveDone(int value1, int value2, int extra) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void equipDefaultWeapon() override;
    bool isReadyToAttack() override;
    void fightStep() override;

    virtual void maneuver();
    // 2 from half health, 1 from 15 %, else 0 (also without a base maximum).
    virtual int healthClass() const;
    virtual void woundedManeuver();
    virtual void holdManeuver();
    virtual void healthyManeuver();
    // true keeps the attack number; false draws 0 (one in two), else 1 or 2.
    virtual int chooseAttack(bool keep);
    virtual bool allDirectionsDone() const;

    std::int32_t lastMoveResult = 0;
    std::array<std::int32_t, 6> stepFlags{};

protected:
    void busyStep() override;

private:
    // Resets the controller's commands and takes one step in the direction (1 to 4).
    void step(int movement);
    void clearSteps();
};
