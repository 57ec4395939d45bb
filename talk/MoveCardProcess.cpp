/*
 * Moves one item half of the way to another over a set time, then counts down a wait before
 * ending. The constructor fixes the start point and the half offset, and run() works out each pose
 * from those and the elapsed time. The flag set at construction comes off through one guarded
 * method, which the end of the wait, terminate() and the destructor share.
 */
#include "talk/MoveCardProcess.h"

#include "core/Quaternion.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace movecardprocess {

constexpr std::uint32_t FrameMsWithoutClock = 16;

std::uint32_t frameMs()
{
    const TalkWorld& world = TalkWorld::get();
    return world.frameMs ? world.frameMs() : FrameMsWithoutClock;
}

} // namespace movecardprocess

MoveCardProcess::MoveCardProcess(Item* moved, Item* other, float durationMs, std::int32_t wait)
    : duration(durationMs), card(moved), waitMs(wait)
{
    setName("MoveCardProcess");
    setRunMask(63);
    procType = 0;
    addItem(moved);
    const TalkWorld& world = TalkWorld::get();
    start = world.position(moved);
    halfOffset = (world.position(other) - start) * 0.5f;
    if (Item::isLive(moved))
        moved->setFlags(moved->flags() | MovingFlag);
}

MoveCardProcess::~MoveCardProcess()
{
    clearMovingFlag();
}

void MoveCardProcess::terminate()
{
    clearMovingFlag();
    ItemProcess::terminate();
}

// The body runs once, so the destructor cannot clear the flag again after other code has set it
// anew on the same item.
void MoveCardProcess::clearMovingFlag()
{
    if (flagCleared)
        return;
    flagCleared = true;
    if (Item* item = card.get(); Item::isLive(item))
        item->setFlags(item->flags() & ~MovingFlag);
}

void MoveCardProcess::run()
{
    if (!Item::isLive(card.get())) {
        fail();
        return;
    }
    if (!done) {
        elapsed += static_cast<float>(movecardprocess::frameMs());
        // A duration of 0 or less gives t = 1, which puts the card at its end pose in one run and
        // avoids a division by zero.
        const float t = duration > 0.0f ? std::min(elapsed / duration, 1.0f) : 1.0f;
        done = t >= 1.0f;
        // At t = 0.5 the cosine is 0 and eased is 0.5; at t = 1 it is -1 and eased is 1, which
        // ends the slide at start + halfOffset.
        const float eased = 1.0f - (std::cos(t * std::numbers::pi_v<float>) + 1.0f) / 2.0f;
        const Quaternion pose = Quaternion::product(Quaternion::fromAxisLetter('Z', Heading),
                                                    Quaternion::fromAxisLetter('X', -eased * Tilt));
        card.moveWithCollision(start + halfOffset * eased, pose, false);
        return;
    }
    // First reached in the run after the one that set done, so the last frame of the slide is not
    // taken off the wait.
    waitMs -= static_cast<std::int32_t>(movecardprocess::frameMs());
    if (waitMs <= 0) {
        clearMovingFlag();
        fail();
    }
}
