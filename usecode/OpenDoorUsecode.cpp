/*
 * Opens a door in stages, one per call of run: state 0 only passes on to state 2, state 2 starts
 * the turn, and the default case cleans up and ends. The door is looked up again on each call, so
 * one that has gone makes the process fail at whichever stage it is.
 */
#include "usecode/OpenDoorUsecode.h"

#include "core/CrashBox.h"
#include "usecode/DoorUsecode.h"
#include "usecode/NewItemMover.h"
#include "world/Item.h"

#include <numbers>

OpenDoorUsecode::OpenDoorUsecode()
{
    setName("OpenDoorUsecode");
    procType = type;
}

OpenDoorUsecode::OpenDoorUsecode(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("OpenDoorUsecode");
    procType = type;
    state = 0;
}

void OpenDoorUsecode::run()
{
    Item* door = item.get();
    if (!Item::isLive(door)) {
        fail();
        return;
    }
    switch (state) {
    case 0:
        state = 2;
        break;
    case 2: {
        const int axis = door::turningAxis(door);
        NewItemMover* mover =
            startItemMoverWithVelocity(door, door::axisVector(axis), door::hingeOf(door).speed,
                                       NewItemMover::limitedSpin | NewItemMover::noCollision,
                                       std::numbers::pi_v<float> / 2.0f);
        mover->setName("OpenDoorMover");
        // Makes this process wait for the mover, so that state 3 does not stop the sound while the
        // door is still turning.
        waitFor(mover);
        door->playSound("Transition", nullptr, 0);
        door->setFlags(door->flags() | door::flagOpen);
        state = 3;
        break;
    }
    default:
        door->stopSound();
        logMessage("door: %d opened", door->type());
        terminate();
        break;
    }
}
