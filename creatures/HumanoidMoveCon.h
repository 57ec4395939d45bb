#pragma once
// The movement controller of a body on two feet: a narrow cylinder on land and a wider one in
// water, combat-stance walk sets per weapon class with their stride lengths, footstep sounds with
// wading, footprints on soft ground and in blood, a sliding sound, a splash when a fall ends in
// water, damage while standing in burning liquid, and a model offset that keeps a pitched body on
// its pivot.

#include "motion/movement/QOMovementCon.h"
#include "npc/StanceControls.h"

#include <cstdint>
#include <cstdio>

class QOAnimCon;

class HumanoidMoveCon : public QOMovementCon, public StanceControls {
public:
    static constexpr std::int32_t ProcType = 85;
    static constexpr std::int32_t SaveVersion = 2;
    static constexpr std::int32_t OrdinaryFootprintType = 5621;
    static constexpr std::int32_t UnarmedIdle = 172;
    static constexpr int WeaponClasses = 5;
    // The map where standing in burning liquid does no harm.
    static constexpr int SafeMap = 14;

    HumanoidMoveCon();
    ~HumanoidMoveCon() override;

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    bool setItem(MovementBody* body) override;
    void setTravelType(std::int16_t type, bool force) override;
    void footstep(std::int32_t animation, std::int32_t foot) override;
    void applyOrientation(float dt) override;
    void onEnterWater() override;
    bool getModelOffset(Vector3& offset) override;
    void selectAnimation(std::int32_t animation) override;
    bool playMovementAnimation(bool immediate) override;

    void setWeaponStance(int weaponClass) override;
    // Leaves a footprint of the footstep surface under the given foot (1 the left, any other the
    // right) when the surface or a bloody or burning foot asks for one.
    virtual void leaveFootprint(int surface, int foot);
    virtual void setFireFooted(bool on);
    void setLeavesFootprints(bool on) override;

    bool leavesFootprints() const { return leavesFootprints_ != 0; }
    bool fireFooted() const { return fireFooted_ != 0; }
    std::int16_t bloodySteps() const { return bloodySteps_; }
    std::int32_t footprintType() const { return footprintType_; }
    float wadeDepth() const { return wadeDepth_; }
    std::int32_t burnTimer() const { return burnTimer_; }
    std::uint8_t slideSoundCategory() const { return slideSoundCategory_; }

protected:
    std::uint32_t movementLockFlags() const override { return lockFlags_; }
    // The animation controller of the bound model, or null.
    QOAnimCon* animCon() const;
    // Loads the default walks, gives the model an animation controller and sets the land cylinder.
    void prepareBody();

    std::uint32_t lockFlags_ = 0;
    std::uint8_t leavesFootprints_ = 0;
    std::uint8_t fireFooted_ = 0;
    std::int16_t bloodySteps_ = 0;
    std::int32_t footprintType_ = OrdinaryFootprintType;
    float wadeDepth_ = 0.0f;
    std::int32_t burnTimer_ = 0;   // ms
    std::uint8_t slideSoundCategory_ = 255;
};

// Folds an angle in whole degrees into -180..179.
int foldDegrees(int degrees);
