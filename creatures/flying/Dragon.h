#pragma once
// The dragon sits on its perch and fidgets, watches and roars at the avatar when it comes within
// sight, takes off, circles and swoops past the avatar while facing it, breathes fire at its target
// with area damage where the breath ends, and explodes in the air or collapses on its perch when
// it dies.

#include "creatures/flying/StrafingFlyer.h"

#include <cstdint>

class DragonMovementController;
class PoofEmitter;

class DragonCombatant : public StrafingFlyer {
public:
    static constexpr std::int32_t TakeOff = 7;
    static constexpr std::int32_t Watch = 10;
    // The item type the dragon perches on.
    static constexpr int PerchType = 5137;
    static constexpr int BreathAnimation = 845;
    static constexpr int RoarAnimation = 847;
    static constexpr int BreathEffect = 1004;
    static constexpr int RoarEffect = 1001;
    static constexpr std::uint32_t BreathCooldownMs = 6000;
    // Item flags of the dragon's own item.
    static constexpr std::uint32_t RestlessFlag = 0x8000;
    // Leads a record with the dragon's own fields; no version of the plain record is negative.
    static constexpr std::int32_t recordTag = -0x445247;
    static constexpr std::int32_t recordVersion = 1;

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
    // The dragon's own fields lead its record: i32 recordTag, i32 version, i32 the special clip in
    // play (-1 none), i32 hover, f32 x3 look point; then the flyer's record. A record that starts
    // with the flyer's (an older save) loads without them.
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;

    virtual void takeOff();
    // Hovering while it circles.
    void circle() override;
    // With the "Movement" sound.
    void swoop() override;
    virtual void perchStep();
    virtual void roar();
    // Where the avatar is, and whether it is near (the alert distance) or within the sight range.
    void refreshAvatar() { refreshNearness(); }

    DragonMovementController* dragonController() const { return strafer(); }

    std::uint32_t breathCooldown = 0;
    std::int32_t roarEffectId = 0;
    std::uint32_t roarStopTime = 0;
    std::uint32_t perchTimer = 0;
    float perchHeight = 128.0f;
    Vector3 perchPoint;

protected:
    // Both body channels.
    std::uint32_t specialClipLocks() const override;
    // A roar or a notice, at random.
    void onFacingAvatar() override;
    // Also stops hovering.
    void standDown() override;
    // Perching, taking off and watching besides the shared states.
    void act(int state) override;
};
