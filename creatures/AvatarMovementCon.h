#pragma once
// The avatar's movement controller: the two-footed walker with what only the player's body has.
// Breath under water with its display, drowning, deep-water pressure on map 9, poisoning in foul
// liquid, fall damage, levitation (each jump flips flying), the walk/run toggle on Caps Lock and
// Shift with its run-ready stance, idle fidgets, a float height that sinks with armour, and a
// flying walk set. Binding gives the body an AvatarAnimCon.

#include "creatures/HumanoidMoveCon.h"

#include <cstdint>
#include <cstdio>

class AvatarMovementCon : public HumanoidMoveCon {
public:
    static constexpr std::int32_t ProcType = 166;
    static constexpr std::int32_t SaveVersion = 4;
    // Ability bit: idle variations (run-ready stance and fidgets) allowed.
    static constexpr std::uint32_t IdleVariations = 0x4000;
    static constexpr int DeepMap = 9;
    static constexpr int NoPoisonMap = 22;
    static constexpr int BreathDisplay = 2;
    static constexpr int WaterBreathingSpell = 28;
    static constexpr std::int32_t AirStepMs = 300;
    static constexpr std::int32_t RefillStepMs = 20;
    static constexpr std::int32_t DrownGraceMs = 100;
    static constexpr std::int32_t PoisonStepMs = 200;
    static constexpr std::int32_t RunReadyIdle = 1109;
    static constexpr std::int32_t RunReadyFidget = 1110;
    static constexpr float FloatHeight = 30.0f;

    AvatarMovementCon();
    ~AvatarMovementCon() override;

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    bool setItem(MovementBody* body) override;
    void setTravelType(std::int16_t type, bool force) override;
    void setDefaultTravelAnimations() override;
    void resetCommands(bool clearTurns) override;
    bool startJump(const Vector3& target) override;
    void stop(bool reapply) override;
    void applyGround(const Vector3& point, const GroundRecord* record) override;
    void stepDone() override;
    void setWeaponStance(int weaponClass) override;

    virtual void setBreathProtected(bool on);
    virtual void setLevitating(bool on);
    virtual void setPoisonProof(bool on);
    // Ends a jump where the body is: walking, idle, its animation played at once.
    virtual void landNow();
    // How far and how high a jump may reach (450 and 200 from construction); armour changes them.
    void setJumpLimits(float distance, float height);
    // Leave to travel specially where the map allows it (armour grants it); nothing saves it.
    void setSpecialTravel(bool on) { specialTravel_ = on; }

    // The fall damage of a fall ending at vertical speed (units/s, negative downward).
    static int fallDamage(float verticalSpeed);

    std::int32_t airTimer() const { return airTimer_; }
    std::int32_t drownTimer() const { return drownTimer_; }
    std::int32_t poisonTimer() const { return poisonTimer_; }
    bool poisonProof() const { return poisonProof_ != 0; }
    bool breathProtected() const { return breathProtected_ != 0; }
    bool levitating() const { return levitating_ != 0; }
    bool flying() const { return flying_ != 0; }
    bool runReady() const { return runReady_ != 0; }
    bool submerged() const { return submerged_ != 0; }
    std::int32_t savedRunIdle() const { return savedRunIdle_; }
    std::int32_t lastFidget() const { return lastFidget_; }
    std::uint32_t nextFidgetTime() const { return nextFidgetTime_; }
    bool weaponStance() const { return weaponStance_ != 0; }
    std::uint8_t drownSoundCategory() const { return drownSoundCategory_; }
    bool drownSoundOn() const { return drownSoundOn_ != 0; }
    float floatHeight() const { return swimDepth_; }
    float maxJumpDistance() const { return maxJumpDist_; }
    float maxJumpHeight() const { return maxJumpHeight_; }
    bool specialTravel() const { return specialTravel_; }

protected:
    // The avatar's own part of a frame of ms milliseconds, before the two-footed run step: the
    // submerged flight, deep-water pressure and its sound, foul liquid, breath and float height.
    void avatarStep(std::int32_t ms);

private:
    void breathStep(std::int32_t ms, bool deep, float pressure);
    void showBreathDisplay(bool shown) const;
    void startRunReady(std::uint32_t now);
    void endRunReady(std::uint32_t now);
    void fidget(std::uint32_t now);
    int currentMap() const;

    std::int32_t airTimer_ = 0;
    std::int32_t drownTimer_ = 0;
    std::int32_t poisonTimer_ = 0;
    std::uint8_t poisonProof_ = 0;
    std::uint8_t breathProtected_ = 0;
    std::uint8_t levitating_ = 0;
    std::uint8_t flying_ = 0;
    std::int32_t savedRunIdle_ = -1;
    std::uint32_t runReadyUntil_ = 0;
    std::int32_t runToggle_ = 0;
    std::int32_t runReady_ = 0;
    std::uint32_t nextFidgetTime_ = 0;
    std::int32_t lastFidget_ = -1;
    std::int32_t weaponStance_ = 0;
    std::uint8_t drownSoundCategory_ = 255;
    std::int32_t drownSoundOn_ = 0;
    std::int32_t submerged_ = 0;
    bool specialTravel_ = false;
    // The best armour total plus 10, read by the last controller made.
    static inline int armourScale_ = 0;
};
