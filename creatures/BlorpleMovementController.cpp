/*
 * Lets the base controller start each command, then undoes the move if the item cannot be placed
 * or the story flag holds it.
 */
#include "creatures/BlorpleMovementController.h"

#include "core/WorldPoint.h"
#include "world/Item.h"

BlorpleMovementController::BlorpleMovementController()
{
    procType = ProcType;
    setName("BlorpleMovementController");
    // Set directly: FLY through setTravelType would let the controller pitch.
    travelType_ = returnTravelType_ = FLY;
    strideDist_ = defaultStride_ = 32.0f;
}

bool BlorpleMovementController::setItem(MovementBody* body)
{
    if (!CreatureMoveCon::setItem(body))
        return false;
    prepareBody(10.0f, 10.0f);
    return true;
}

void BlorpleMovementController::startNextCommand()
{
    // Saved first, because the base call may change both before the move is judged.
    const Vector3 kept = cylinderPos_;
    const GroundRecord keptGround = ground_;
    CreatureMoveCon::startNextCommand();
    // Commands that start no move pass through untouched.
    if (!(state_ & Moving))
        return;
    Item* item = item_.get();
    // Without an item, placed is false and the move is refused.
    const bool placed = item && item_.moveTo(WorldPoint(kept), true);
    const bool held = storyFlag && storyFlag(HoldFlag) != 0;
    if (placed && !held)
        return;
    if (item)
        item_.moveTo(item->getWorldPosition(), true);
    setPosition(kept, true, true);
    ground_ = keptGround;
    // Only the Moving bit is cleared, so a turn begun by the same command goes on.
    state_ &= ~Moving;
}
