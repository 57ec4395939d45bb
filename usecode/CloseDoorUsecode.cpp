/*
 * Turns a door shut in three states that run() steps through. State 0 works out how far the door
 * has to turn and waits for a mover to do it, state 1 settles sound and flags, and the last ends
 * the process.
 */
#include "usecode/CloseDoorUsecode.h"

#include "core/CrashBox.h"
#include "core/ScalarMath.h"
#include "usecode/DoorUsecode.h"
#include "usecode/NewItemMover.h"
#include "world/Item.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// The angle into (0, 2 pi].
float positiveTurn(float angle)
{
    // fmod keeps the sign of its input, so negative results need a full turn added: -0.5 becomes
    // about 5.78. An input of 0 becomes a full turn.
    angle = std::fmod(angle, twoPi);
    return angle <= 0.0f ? angle + twoPi : angle;
}

} // namespace

CloseDoorUsecode::CloseDoorUsecode()
{
    setName("CloseDoorUsecode");
    procType = type;
}

CloseDoorUsecode::CloseDoorUsecode(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("CloseDoorUsecode");
    procType = type;
    state = 0;
}

void CloseDoorUsecode::run()
{
    Item* door = item.get();
    if (!Item::isLive(door)) {
        fail();
        return;
    }
    const float closed = door::closedAngle(door);
    switch (state) {
    case 0: {
        // The axis it opened about; closing turns about the reverse.
        const int opening = door::turningAxis(door) ^ 1;
        const float current = door::currentAngle(door, opening);
        // The low bit of the axis number holds the sense of rotation, which is why ^ 1 reverses
        // it.
        const bool positive = (opening & 1) == 0;
        // Measured in the opening sense: a door opened from 0 to 1.5, or to -1.5 the other way,
        // gives 1.5 in both cases.
        const float amount = positiveTurn(positive ? current - closed : closed - current);
        NewItemMover* mover =
            startItemMoverWithVelocity(door, door::axisVector(opening ^ 1), door::hingeOf(door).speed,
                                       NewItemMover::limitedSpin | NewItemMover::noCollision, amount);
        mover->setName("CloseDoorMover");
        waitFor(mover);
        door->playSound("Transition", nullptr, 0);
        state = 1;
        break;
    }
    case 1: {
        door->stopSound();
        const float off = angleDifference(door::currentAngle(door, door::turningAxis(door)), closed);
        if (std::fabs(off) < 0.1f)
            door->playSound("Close", nullptr, 0);
        // The door counts as closed even when it stopped too far off for the "Close" sound.
        door->setFlags(door->flags() & ~door::flagOpen);
        logMessage("door: %d closed", door->type());
        state = 2;
        break;
    }
    default:
        terminate();
        break;
    }
}
