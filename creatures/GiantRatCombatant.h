#pragma once
// The giant rat (creature type 20): short random dashes, a sight check every eleventh step that
// takes up the attack with a squeak, bites within 50 units when facing its target, a chase when
// farther, and a run-off once its attacks are spent. Its record carries no state of the rat.

#include "creatures/BeastCombatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class GiantRatCombatant : public BeastCombatant {
public:
    enum State : std::int32_t { Wander = 0, Attack = 1, Dead = 2 };
    static constexpr std::uint32_t StrikeDue = 0x2;
    static constexpr int saveVersion = 3;
    static constexpr int BiteAnimation = 360;
    static constexpr int DeathAnimation = 352;
    static constexpr float BiteDistance = 50.0f;
    // Items of this map chase only with item flag 0x4000.
    static constexpr int NoChaseMap = 41;
    static constexpr std::uint32_t ChaseFlag = 0x4000;

    explicit GiantRatCombatant(int npc);

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return state; }

    void setState(std::int32_t next);
    void wanderStep();
    // Only while the body is shown with an animation controller; remembers the clip played.
    virtual bool playAnimation(int animation, int blendMs, int startFrame, float speed, int idleAnimation);

    std::int32_t state = Wander;
    std::int32_t lastAnimation = -1;
    std::int32_t pendingAnimations = 0;
    std::uint32_t flags = 0;
    ItemHandle targetItem;
    std::int32_t sightCountdown = 10;
    std::uint32_t nextWanderTime = 0;

private:
    // Plays the clip counted: the controller's animation override holds until the count is 0.
    void playCounted(int animation);
};
