#pragma once
// The daemon's movement controller: a walker that keeps out of water, walks off ledges, strides
// its steep-ground clip slowly, and finds the spot where a servant is raised.

#include "core/Vector3.h"
#include "motion/movement/QOMovementCon.h"

#include <cstdint>

class DaemonMovementController : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 183;
    static constexpr std::int32_t SteepAnimation = 790;

    DaemonMovementController();

    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;

    // A spot where the daemon can raise a servant near the target point: the midpoint between it
    // and the controller, else one of two points 200 units to either side of the way there (d
    // ahead, half the distance but at least 100 units). The point found stands on the ground.
    bool findRaisePoint(const Vector3& target, Vector3& found);

    static const std::int32_t walkAnimations[Movements];
};
