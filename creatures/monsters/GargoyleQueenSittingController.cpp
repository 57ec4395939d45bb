/*
 * Gives a seated body its size and a walk table that holds nothing but the idle, so no movement
 * has a clip here.
 */
#include "creatures/monsters/GargoyleQueenSittingController.h"

GargoyleQueenSittingController::GargoyleQueenSittingController()
{
    procType = ProcType;
    setName("GargoyleQueenSittingController");
}

bool GargoyleQueenSittingController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    prepareBody(45.0f, 140.0f);
    return true;
}

void GargoyleQueenSittingController::setDefaultTravelAnimations()
{
    setTable(WALK, {{IDLE, SeatedIdle}});
}
