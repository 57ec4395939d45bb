#pragma once
// The dragon's controller: a hover mode with its own flight clips, and a sideways flight that
// moves toward a point at once while the body keeps facing a look point.

#include "creatures/flying/FlyingMovementController.h"

#include <cstdint>

class DragonMovementController : public FlyingMovementController {
public:
    static constexpr std::int32_t ProcType = 92;

    DragonMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;

    void setHover(std::int32_t on);
    // The point the body keeps facing in flight; (0, 0, 0) for none.
    void lookAt(const Vector3& point);
    // Without a look point a queued move to the point; with one, a step there at once, facing the
    // look point. False when the point cannot be stood at.
    bool flyToward(const Vector3& point, std::int32_t animation, std::int32_t run);
    // FORWARD within 45 degrees of the look direction, BACKWARD beyond 135, else LEFT or RIGHT.
    std::int16_t classifyDirection(const Vector3& point) const;

    std::int32_t hover = 0;
    Vector3 lookPoint;

protected:
    DragonMovementController(std::int32_t type, const char* name);
};
