#pragma once
// The movement controllers of the small flying animals: the bat (which can also walk), the
// butterfly, the songbird and the hovering dragonfly. The butterfly's and the dragonfly's bodies
// are solid only while they probe the ground or move.

#include "creatures/flying/FlyingMovementController.h"

#include <cstdint>

// Keeps the bound item solid only while the controller probes the ground or places it.
template <typename Base> class SolidWhileMoving : public Base {
public:
    ~SolidWhileMoving() override { setSolid(true); }
    bool setItem(MovementBody* body) override;
    void probeGround(GroundRecord& record, const Vector3& point) override;
    void setPosition(const Vector3& point, bool updateCollision, bool contacts) override;

protected:
    void setSolid(bool solid);
};

class BatMovementController : public FlyingMovementController {
public:
    static constexpr std::int32_t ProcType = 94;
    BatMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    // Walking it turns at 360 degrees a second, flying at once; the pitch rate stays.
    void setSnapTurning() override;
};

class ButterflyMovementController : public SolidWhileMoving<FlyingMovementController> {
public:
    static constexpr std::int32_t ProcType = 91;
    ButterflyMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
};

class SongbirdMovementController : public FlyingMovementController {
public:
    static constexpr std::int32_t ProcType = 93;
    // A body of this item type gets the larger cylinder.
    static constexpr std::int32_t LargeBodyType = 219;
    SongbirdMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
};

// Derives from the plain controller in all but name: it keeps the plain record.
class DragonflyMovementController : public SolidWhileMoving<CreatureMoveCon> {
public:
    static constexpr std::int32_t ProcType = 199;
    DragonflyMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
};
