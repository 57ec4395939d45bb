#pragma once
// Creature type 36: a one-handed fighter that alternates at random (a new draw every 2 to 4 s)
// between pressing in and hovering 150 to 250 units from its target.
//
// Saved layer, after the humanoid record: i32 version 1, i32 hovering, i32 mode timer.

#include "npc/HumanoidCombatant.h"

#include <cstdint>

class SkirmisherCombatant : public HumanoidCombatant {
public:
    static constexpr std::int32_t saveVersion = 1;

    explicit SkirmisherCombatant(int npc);

    void attack() override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void equipDefaultWeapon() override;
    bool isReadyToAttack() override;
    void fightStep() override;

    virtual void maneuver();
    // Draws the mode again once the timer has run out; non-zero: hovering.
    virtual std::int32_t chooseMode();
    virtual void hover();
    virtual void press();
    // true keeps the attack number; false draws 0 (one in two), else 1 or 2.
    virtual int chooseAttack(bool keep);

    std::int32_t hovering = 0;
    std::int32_t modeTimer = 0;

protected:
    void countDown(std::uint32_t frameStep) override;
    void busyStep() override;

private:
    void stepAccepted(bool accepted);
};
