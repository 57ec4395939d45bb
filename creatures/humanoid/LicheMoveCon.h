#pragma once
// The liche's movement controller: a glider on the plain controller with its own walk and run
// clips, a 20 by 128 cylinder and a point it keeps looking at while it moves.

#include "core/Vector3.h"
#include "motion/movement/QOMovementCon.h"

#include <cstdint>

class LicheMoveCon : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 174;
    // The strafing directions of classifyMoveDirection.
    enum Direction : int { Forward = 1, Backward = 2, Left = 3, Right = 4 };

    LicheMoveCon();

    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void setLookTarget(const Vector3& point) { lookTarget_ = point; }
    const Vector3& lookTarget() const { return lookTarget_; }
    // Forward within 45 degrees of the facing (the body's turn applied to (0, -1, 0)), backward from
    // 135, else left or right by the side the point lies on.
    int classifyMoveDirection(const Vector3& point) const;

    static const std::int32_t walkAnimations[Movements];
    static const std::int32_t runAnimations[Movements];

private:
    Vector3 lookTarget_;
};
