#pragma once
// The sword-and-shield fighter: it raises its guard or strikes first when a foe begins an attack,
// lowers the guard after a random time and answers with a counter-attack. The bloodless kind
// leaves no blood and fades at once when it dies.
// With Q7_LOG it logs "combat: NPC <n> blocks NPC <m>" as it raises its guard and
// "combat: NPC <n> counters NPC <m>" as the counter-attack after a guard begins.
//
// Saved layer, after the humanoid record: i32 version 2, i32 guard timer, u8 counter ready, u8
// counter pending (from version 2 on).

#include "npc/HumanoidCombatant.h"

#include <cstdint>

class ShieldFighterCombatant : public HumanoidCombatant {
public:
    static constexpr std::int32_t saveVersion = 2;
    static constexpr float FacingTolerance = 0.1745f;

    explicit ShieldFighterCombatant(int npc);

    void attack() override;
    void block() override;
    void onAttackedBy(Combatant* attacker) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void equipDefaultWeapon() override;
    bool isReadyToAttack() override;
    void fightStep() override;
    // The humanoid's pending actions and the pending block (4), which raises the guard.
    void carryOut(std::int32_t pending) override;
    // true: a random attack of the four; false: by what the target does (no caller passes false).
    virtual int chooseAttack(bool random);

    // ms before the guard is lowered.
    std::int32_t blockTimer = 0;
    // The last guard ended by time: a counter-attack follows.
    std::uint8_t counterReady = 0;
    float runDistance = 500.0f;
    std::int32_t attackDelayRange[2] = {0, 0};
    std::int32_t guardTimeRange[2] = {700, 2000};

protected:
    void countDown(std::uint32_t) override {}
    // The shield and sword types this kind falls back on.
    virtual int shieldType() const;
    virtual int swordType() const { return 5388; }

private:
    // The pending attack is the answer to a guard that ended by time (logged as a counter).
    bool counterPending_ = false;
};

// Creature type 61: the shield fighter without blood, gone 200 ms after it dies.
class BloodlessShieldFighterCombatant : public ShieldFighterCombatant {
public:
    using ShieldFighterCombatant::ShieldFighterCombatant;
    void resetCombatState() override;
};
