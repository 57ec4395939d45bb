/*
 * Moves a platform along a waypoint path and takes its orders from a command word kept in an item
 * property. Each update obeys a waiting command, works out the next pose with stepAlongPath and
 * then moves the platform, with its riders if it has some. If the move is refused, the path's step
 * is undone so that path and platform stay together. A platform found too far from its path is
 * first led back in a straight approach while the path waits. The command and path functions take
 * their state as arguments, so the floating lantern uses them as well.
 */
#include "motion/supports/PathPlatform.h"

#include "core/SaveStream.h"
#include "core/SaveFields.h"
#include "world/Item.h"

#include <cmath>

namespace pathplatform {

Vector3 toVector(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

bool closeTo(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) <= 16.0f && std::fabs(a.z - b.z) <= 24.0f;
}

} // namespace pathplatform

PathPlatform::PathPlatform() : MovingSupport(typeNumber) { path.speed = 70.0f; }

PathPlatform::PathPlatform(Item* platform) : MovingSupport(platform)
{
    // save writes this number, and loadAll finds the factory by it.
    type_ = typeNumber;
    path.speed = 70.0f;
    if (platform->flags() & flagBuildAtStart) {
        if (path.build(*platform, pathTag(*platform, 0)))
            platform->setFlags(platform->flags() | flagRunning);
    } else {
        platform->setFlags(platform->flags() & ~flagRunning);
        home = pathplatform::toVector(platform->getWorldPosition());
    }
}

// Must have run before loadAll meets a record of this type, or the whole load fails.
void PathPlatform::registerLoader()
{
    registerType(typeNumber, [] { return std::unique_ptr<MovingSupport>(new PathPlatform()); });
}

// A nonzero property takes the place of the item's own tag. With property 0, tag 40 and offset 3
// the path tag is 43.
std::int32_t PathPlatform::pathTag(const Item& item, std::int32_t offset)
{
    const std::int32_t base = item.getProperty(variableProperty);
    return (base != 0 ? base : item.tag()) + offset;
}

// Mode 0 neither bounces nor wraps, so the path ends there; the end trigger is asked for in every
// mode.
int PathPlatform::advanceFlags(std::int32_t endMode)
{
    const int ends = endMode == 1 ? WaypointPath::flagBounce : endMode == 2 ? WaypointPath::flagWrap : 0;
    return ends | WaypointPath::flagEndTrigger;
}

// The word holds, from the lowest bit: run (2 bits), end mode (2), speed (4), direction (2) and
// tag offset (6). Word 345 means run 1, end mode 1, speed 50, forward, offset 0. The settings are
// applied even when the same word stops the platform.
void PathPlatform::obeyCommand(WaypointPath& path, Item& item, std::int32_t& endMode, std::int32_t word,
                               bool& started, bool& stopped, bool& rebuilt)
{
    started = stopped = rebuilt = false;
    // Stored one higher than the mode itself, so that 0 can mean no change; speed and direction
    // use 0 in the same way.
    if (const int mode = (word >> 2) & 3; mode != 0)
        endMode = mode - 1;
    if (const int speed = (word >> 4) & 0xF; speed > 0)
        path.speed = 10.0f * static_cast<float>(speed);
    switch ((word >> 8) & 3) {
    case 1: path.direction = 1.0f; break;
    case 2: path.direction = -1.0f; break;
    case 3: path.direction = -path.direction; break;
    default: break;
    }
    const std::int32_t tag = pathTag(item, (word >> 10) & 0x3F);
    int run = word & 3;
    // Run 2 toggles: it becomes a stop for a running item and a start for a resting one.
    if (run == 2)
        run = (item.flags() & flagRunning) ? 0 : 1;
    // The path is kept, so a later start with run 1 goes on from the same place.
    if (run == 0) {
        item.setFlags(item.flags() & ~flagRunning);
        stopped = true;
        return;
    }
    item.setFlags(item.flags() | flagRunning);
    started = true;
    // Run 3 always builds the path anew; run 1 builds only when there is none.
    if ((run == 3 || !path.hasPath())) {
        if (run == 3)
            path.clear();
        if (path.build(item, tag)) {
            item.setFlags(item.flags() | flagRunning);
            rebuilt = true;
        }
    }
}

// On the path, the path sets the pose. Off it, the item moves toward a fixed return target and the
// path is not advanced. False means the path gave no pose, and the outputs are then not to be
// used.
bool stepAlongPath(WaypointPath& path, Item& item, std::int32_t endMode, std::int32_t& offPath, Vector3& returnStep,
                   Vector3& returnTarget, float frameMilliseconds, float heave, Vector3& position,
                   Quaternion& orientation, bool& stopped)
{
    stopped = false;
    const Vector3 here = pathplatform::toVector(item.getWorldPosition());
    if (!offPath) {
        const int end = path.advance(PathPlatform::advanceFlags(endMode), frameMilliseconds);
        if (!path.evaluate(position, orientation))
            return false;
        if (end != 0 && endMode == 0)
            stopped = true;
        position.z += heave;
        // The item is too far from its path point, so it goes there at path speed instead of
        // jumping. The return begins in this same call, in the block below.
        if (!pathplatform::closeTo(position, here)) {
            offPath = 1;
            returnTarget = position;
            returnStep = Vector3();
        }
    }
    if (offPath) {
        const float allowance = path.speed * frameMilliseconds / 1000.0f;
        // World positions are whole units, so the fraction is carried over. At speed 70 and 16 ms
        // each frame earns 1.12 units: it moves 1 and keeps 0.12, and the ninth frame moves 2.
        returnStep = returnStep + Vector3(allowance, allowance, allowance);
        const Vector3 limit(std::floor(returnStep.x), std::floor(returnStep.y), std::floor(returnStep.z));
        returnStep = returnStep - limit;
        // Each axis is limited by itself and never passes its target, so a nearer axis arrives
        // first.
        auto toward = [](float from, float to, float most) {
            return from + std::fmax(-most, std::fmin(most, to - from));
        };
        position = Vector3(toward(here.x, returnTarget.x, limit.x), toward(here.y, returnTarget.y, limit.y),
                           toward(here.z, returnTarget.z, limit.z));
        // Close enough counts as arrived: the item takes the exact target and the next call
        // advances the path again.
        if (pathplatform::closeTo(position, returnTarget)) {
            offPath = 0;
            position = returnTarget;
        }
        orientation = item.getOrientation();
    }
    return true;
}

// The return target is not in the save. The path did not advance while the item was off it, so
// evaluating it again finds the point. If that fails, the return is given up.
void resumeReturnTarget(WaypointPath& path, std::int32_t& offPath, float heave, Vector3& returnTarget)
{
    if (!offPath)
        return;
    Quaternion orientation;
    if (!path.evaluate(returnTarget, orientation)) {
        offPath = 0;
        return;
    }
    returnTarget.z += heave;
}

void PathPlatform::update(float frameMilliseconds)
{
    Item* item = platform_.get();
    if (!Item::isLive(item))
        return;
    if (item->flags() & flagCommand) {
        item->setFlags(item->flags() & ~flagCommand);
        const std::int32_t word = item->getProperty(commandProperty);
        item->setProperty(commandProperty, 0);
        bool started = false, stopped = false, rebuilt = false;
        obeyCommand(path, *item, endMode, word, started, stopped, rebuilt);
        if (started)
            item->playSound(startSound, nullptr, 0);
        if (rebuilt)
            item->playSound(startSound, nullptr, 0);
        if (stopped)
            item->stopSound();
    }
    if (!(item->flags() & flagRunning))
        return;
    // Checked every frame, so a running platform that has fallen silent starts its sound again.
    if (!item->isSoundPlaying(false))
        item->playSound(runningSound, nullptr, 0);
    Vector3 position;
    Quaternion orientation;
    bool stopped = false;
    if (!stepAlongPath(path, *item, endMode, offPath, returnStep, returnTarget, frameMilliseconds, 0.0f, position,
                       orientation, stopped))
        return;
    if (stopped) {
        item->setFlags(item->flags() & ~flagRunning);
        item->stopSound();
    }
    const WorldPoint target(position);
    // With riders the move can be refused, for instance while a character rider is walking; the
    // platform then tries again next frame from the same path place.
    const bool moved = riders_.empty() ? platform_.slideToWithOrientation(target, orientation, -1.0f, nullptr)
                                       : moveToForced(target, orientation);
    if (!moved)
        path.undo();
}

// The order must match load. The four zero words are reserved space, which load skips.
bool PathPlatform::save(std::FILE* f)
{
    return MovingSupport::save(f) && path.save(f) && SaveStream::writeI32(offPath, f) && savefields::writeVector(f, home) &&
           savefields::writeVector(f, returnStep) && SaveStream::writeI32(endMode, f) && savefields::writeZeros(f, 4);
}

bool PathPlatform::load(std::FILE* f)
{
    const bool ok = MovingSupport::load(f) && path.load(f) && SaveStream::readI32(offPath, f) &&
                    savefields::readVector(f, home) && savefields::readVector(f, returnStep) &&
                    SaveStream::readI32(endMode, f) && savefields::skipWords(f, 4) && endMode >= 0 && endMode <= 2;
    // Only after a complete read, as it needs both path and offPath; a platform does not bob, so
    // the heave is 0.
    if (ok)
        resumeReturnTarget(path, offPath, 0.0f, returnTarget);
    return ok;
}
