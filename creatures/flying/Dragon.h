#pragma once
// The dragon sits on its perch and fidgets, watches and roars at the avatar when it comes within
// sight, takes off, circles and swoops past the avatar while facing it, breathes fire at its target
// with area damage where the breath ends, and explodes in the air or collapses on its perch when
// it dies.

#include "creatures/flying/FlyingCombatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class DragonMovementController;
class PoofEmitter;

class DragonCombatant : public FlyingCombatant {
public:
    static constexpr std::int32_t Circle = 6;
    static constexpr std::int32_t TakeOff = 7;
    static constexpr std::int32_t Watch = 10;
    static constexpr int BreathAnimation = 845;
    static constexpr int RoarAnimation = 847;
    static constexpr int BreathEffect = 1004;
    static constexpr int RoarEffect = 1001;
    static constexpr std::uint32_t BreathCooldownMs = 6000;
    // Item flags of the dragon's own item.
    static constexpr std::uint32_t AlwaysHostileFlag = 0x4000;
    static constexpr std::uint32_t RestlessFlag = 0x8000;

    explicit DragonCombatant(int npc);
    ~DragonCombatant() override;

    void attack() override;
    void die() override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onEffectDone(int status, int value) override;
    bool keepWhenDown() const override { return false; }
    bool combatStep(std::uint32_t frameStep) override;
    void approachPerch() override;
    void perchedStep() override;
    int chooseNextState() override;
    // Locks both body channels; no follow idle, nothing remembered.
    bool playSpecialAnimation(int animation, int blendMs, int startFrame, float speed, int followIdle) override;

    virtual void takeOff();
    virtual void circle();
    void swoop() override;
    virtual void perchStep();
    virtual void watchAvatar();
    virtual void roar();
    // Where the avatar is, and whether it is near (the alert distance) or within the sight range.
    void refreshAvatar();

    DragonMovementController* dragonController() const;

    ItemHandle ownItem;
    Vector3 swoopPoint;
    std::uint32_t breathCooldown = 0;
    std::int32_t roarEffectId = 0;
    std::uint32_t roarStopTime = 0;
    std::uint32_t perchTimer = 0;
    std::uint32_t circlingDeadline = 0;
    std::uint8_t alwaysHostile = 0;
    std::uint8_t decided = 1;
    std::int32_t previousState = 0;
    float perchHeight = 128.0f;
    Vector3 perchPoint;
    std::uint8_t circlingParity = 0;
};
