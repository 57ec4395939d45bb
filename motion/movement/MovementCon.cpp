/*
 * Keeps an item's movement controller reachable from the item and checks the stored pointer again
 * at each lookup. An item leads through its fast-area entry to the holder, whose controller()
 * forgets a pointer that went stale. Both free lookups answer null at the first missing link.
 */
#include "motion/movement/MovementCon.h"

#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "world/Item.h"

MovementCon::MovementCon()
{
    procType = 0;
    setName("MovementCon");
    setRunMask(63);
}

void MovementCon::terminate()
{
    if (QOMovementCon* held = controller())
        held->terminate();
    controller_ = nullptr;
    controllerPid_ = -1;
    Process::terminate();
}

bool MovementCon::isValid()
{
    if (Item::isLive(item.get()))
        return true;
    terminate();
    return false;
}

QOMovementCon* MovementCon::controller()
{
    if (!controller_)
        return nullptr;
    // An unregistered controller (tests, benches) has no pid to check.
    const bool replaced = controllerPid_ >= 0 && getProcess(controllerPid_) != controller_;
    // The replaced test comes first, so a pointer whose pid now belongs to another process is
    // never dereferenced.
    if (replaced || controller_->hasFlag(Process::FlagTerminated)) {
        controller_ = nullptr;
        controllerPid_ = -1;
    }
    return controller_;
}

void MovementCon::setController(QOMovementCon* held)
{
    controller_ = held;
    controllerPid_ = held ? held->getPid() : -1;
}

MovementCon* movementConOf(Item* item)
{
    return Item::isLive(item) ? static_cast<MovementCon*>(item->getFastAreaExtra()) : nullptr;
}

QOMovementCon* movementControllerOf(Item* item)
{
    MovementCon* holder = movementConOf(item);
    return holder ? holder->controller() : nullptr;
}
