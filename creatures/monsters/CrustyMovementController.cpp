/*
 * Sets up how a crusty moves: its body size, its ground alignment and the clips of its walk table.
 * That table is swapped as a whole between a normal set and one with only an idle for the shell,
 * and asking for the default clips brings the normal set back.
 */
#include "creatures/monsters/CrustyMovementController.h"

namespace crustymovementcontroller {

constexpr float ThirtyDegrees = 0.5235988f;

} // namespace crustymovementcontroller

CrustyMovementController::CrustyMovementController()
{
    procType = ProcType;
    setName("CrustyMovementController");
    abilities_ = (abilities_ & ~(TreadWater | Swim | FallWalk)) | GroundAligned;
    slideAngle_ = crustymovementcontroller::ThirtyDegrees;
    shadowScale_ = 3.0f;
}

bool CrustyMovementController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    prepareBody(76.0f, 70.0f);
    return true;
}

void CrustyMovementController::setDefaultTravelAnimations()
{
    useNormalTable();
}

void CrustyMovementController::useNormalTable()
{
    setTable(WALK, {{IDLE, 1028}, {FORWARD, 1046}, {BACKWARD, 1040}, {LEFT, 1041}, {RIGHT, 1042}, {TURNLEFT, 1043},
                    {TURNRIGHT, 1044}, {MOVETO, 1046}, {STEEP, 1046}, {CLIMB, 1046}});
}

void CrustyMovementController::useShellTable()
{
    setTable(WALK, {{IDLE, 1047}});
}

void CrustyMovementController::selectAnimation(std::int32_t animation)
{
    QOMovementCon::selectAnimation(animation);
    // Tests the clip the base call left pending, so that call must come first. Turns and idles
    // keep the stride they already have.
    switch (pendingAnim_) {
    case 1040:
    case 1041:
    case 1042:
    case 1045:
    case 1046:
        setStride(32.0f, 0.5f, false, 1.0f);
        break;
    default:
        break;
    }
}
