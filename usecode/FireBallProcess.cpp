/*
 * Moves a ball in straight legs, switching between two states: state 0 sets a goal and starts a
 * mover, state 1 compares where the ball stopped with that goal. The process waits for the mover
 * between the two, so a run in state 1 sees the finished leg. A ball that fell short gets a new
 * heading, and the next run starts a leg along it.
 */
#include "usecode/FireBallProcess.h"

#include "core/SaveFields.h"
#include "usecode/MechanismHooks.h"
#include "usecode/NewItemMover.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cmath>

using namespace savefields;

namespace {
constexpr float turnAngle = 2.3561945f;
constexpr int freeingPoints = 128;
constexpr float freeingStep = 8.0f;
constexpr std::uint32_t flagOpen = 0x4000;
} // namespace

FireBallProcess::FireBallProcess()
{
    setName("FireBallProcess");
    procType = type;
}

FireBallProcess::FireBallProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("FireBallProcess");
    procType = type;
    setup();
}

// A zero arg leaves without failing and without starting anything. Otherwise the ball must be live
// and carry the open flag, and the first leg starts inside this call, which is why heading and
// state are set before run().
void FireBallProcess::setup()
{
    UsecodeWorld* world = usecodeWorld();
    Item* ball = item.get();
    if (arg == 0)
        return;
    if (!world || !Item::isLive(ball) || (ball->flags() & flagOpen) == 0) {
        fail();
        return;
    }
    spare_ = 0;
    heading_ = world->orientation(ball);
    legEnd_ = world->position(ball);
    state = 0;
    run();
}

// Picks a goal ahead along the heading, works the ball loose, then hands it to a mover. The goal
// keeps the ball's own height, as only x and y are changed. A full leg of 2000 units at 0.25 units
// per ms takes 8000 ms.
void FireBallProcess::startLeg(Item* ball)
{
    UsecodeWorld* world = usecodeWorld();
    const WorldPoint from = world->position(ball);
    const Vector3 direction = Vector3(0.0f, legLength, 0.0f).rotated(heading_);
    legEnd_ = from;
    legEnd_.x += static_cast<std::int32_t>(std::trunc(direction.x));
    legEnd_.y += static_cast<std::int32_t>(std::trunc(direction.y));
    // Free the ball from what it touches: the first point toward the leg's end where it fits.
    const Vector3 start = Vector3::fromPosition(from);
    Vector3 toward = Vector3::fromPosition(legEnd_) - start;
    const float length = toward.length();
    if (length > 0.0f)
        toward = toward * (freeingStep / length);
    // Tries distances of 8, 16 and so on up to 1032 units, keeping the orientation. Even an
    // unobstructed ball is thus shifted by 8 units before the mover starts.
    for (int i = 1; i <= freeingPoints + 1; ++i)
        if (world->place(ball, WorldPoint(start + toward * static_cast<float>(i)), world->orientation(ball), true))
            break;
    if (NewItemMover* mover = startItemMover(ball, legEnd_, speed, 2))
        waitFor(mover);
    // Set even when no mover was started; the next run then measures the ball against the goal and
    // turns it if it is short.
    state = 1;
}

void FireBallProcess::endLeg(Item* ball)
{
    UsecodeWorld* world = usecodeWorld();
    const Vector3 apart = Vector3::fromPosition(world->position(ball)) - Vector3::fromPosition(legEnd_);
    // A squared distance of 12 is about 3.5 units, so small rounding differences at the goal don't
    // count as a collision.
    if (apart.lengthSquared() > 12.0f) {
        heading_ = Quaternion::product(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), turnAngle), heading_);
        // The solid flag is off only while the turned ball is put back in place, and it is set
        // afterwards whatever it was before.
        ball->setFlagWord(ball->flags() & ~Item::flagSolid);
        world->place(ball, world->position(ball), heading_, false);
        ball->setFlagWord(ball->flags() | Item::flagSolid);
    }
    state = 0;
}

void FireBallProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* ball = item.get();
    if (!world || !Item::isLive(ball)) {
        fail();
        return;
    }
    if (state == 0)
        startLeg(ball);
    else
        endLeg(ball);
}

int FireBallProcess::save(std::FILE* file)
{
    // The height takes 16 bits, and the zero short after it fills up the 32-bit word.
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion) && writeWord(file, spare_)
        && writeFloat(file, heading_.w) && writeFloat(file, heading_.x) && writeFloat(file, heading_.y)
        && writeFloat(file, heading_.z) && writeInt(file, legEnd_.x) && writeInt(file, legEnd_.y)
        && writeShort(file, legEnd_.z) && writeShort(file, 0) && writeReservedWords(file);
    return written ? 1 : 0;
}

int FireBallProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t spare = 0;
    float w = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::int32_t ex = 0;
    std::int32_t ey = 0;
    std::int16_t ez = 0;
    std::int16_t padding = 0;
    // Everything is read into locals first, so a short record, a null item or a non-finite heading
    // leaves this class's own fields unchanged.
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion
        || !readWord(file, spare) || !readFloat(file, w) || !readFloat(file, x) || !readFloat(file, y)
        || !readFloat(file, z) || !readInt(file, ex) || !readInt(file, ey) || !readShort(file, ez)
        || !readShort(file, padding) || !skipReservedWords(file) || !std::isfinite(w) || !std::isfinite(x)
        || !std::isfinite(y) || !std::isfinite(z))
        return 0;
    spare_ = spare;
    heading_ = Quaternion(w, x, y, z);
    legEnd_ = WorldPoint(ex, ey, ez);
    return 1;
}
