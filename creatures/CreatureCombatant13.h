#pragma once
// Creature type 13: a translucent, bodiless striker that leaves no blood. It turns until it faces
// its target within 5 degrees, walks straight at it until the two reaches touch, and strikes
// whenever it stands within 20 units and 4 to 7 s of game time have passed since its last blow.
// It saves only the Combatant record.

#include "npc/Combatant.h"

#include <cstdint>

class CreatureCombatant13 : public Combatant {
public:
    enum Action : std::int32_t { Free = 0, Walking = 1, Attacking = 2, Dying = 4 };
    enum Intent : std::int32_t { None = 0, StrikeDue = 2 };
    static constexpr int StrikeAnimation = 990;
    static constexpr int DeathAnimation = 991;
    static constexpr int StrikeKind = 17;
    static constexpr float FacingTolerance = 0.0872665f;

    explicit CreatureCombatant13(int npc);
    ~CreatureCombatant13() override;

    void attack() override;
    void die() override;
    bool isAttacking() const override;
    bool controllerBusy() const override;
    bool isFree() const override;
    void onAnimContact(int animation, int marker) override;
    void onAnimLoop(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onMoveDone(int value1, int value2, int extra) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return action; }

    virtual void pursue();
    virtual bool canStrike() const;

    std::int32_t action = Free;
    std::int32_t intent = None;
    std::int32_t attackTimer = 0; // ms of game time
    float strikeDistance = 20.0f;

private:
    void playAnimation(int animation);
};
