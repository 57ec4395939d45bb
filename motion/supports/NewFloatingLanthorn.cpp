/*
 * Floats an item in one of two ways: bobbing around a fixed home, or following a waypoint path
 * with the same bob added. The run method turns clock ticks into frame milliseconds and hands them
 * to step, which first obeys a waiting command and then moves the item. Commands and path
 * following are shared with PathPlatform, and the item's running flag chooses between the two
 * ways. One clock in seconds drives the bob in both, so it does not jump when the lantern starts
 * or stops.
 */
#include "motion/supports/NewFloatingLanthorn.h"

#include "motion/supports/MovingSupport.h"
#include "motion/supports/PathPlatform.h"
#include "core/SaveFields.h"
#include "core/SaveStream.h"
#include "platform/win/Time.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

namespace {

// Null means the Windows tick count is used.
NewFloatingLanthorn::TickSource tickSource = nullptr;

std::uint32_t tick()
{
    return tickSource ? tickSource() : static_cast<std::uint32_t>(win::getTickCount());
}

constexpr float halfPi = 1.5707964f;

} // namespace

void NewFloatingLanthorn::setTickSource(TickSource source) { tickSource = source; }

bool NewFloatingLanthorn::hasTickSource() { return tickSource != nullptr; }

NewFloatingLanthorn::NewFloatingLanthorn()
{
    setName("NewFloatingLanthorn");
    procType = ProcType;
    // In units per second, until a command word or a loaded path changes it.
    path.speed = 70.0f;
}

NewFloatingLanthorn* NewFloatingLanthorn::start(Item* item)
{
    auto* process = new NewFloatingLanthorn;
    process->lantern = item;
    process->time = MovingSupport::ownClockStart(0.0f);
    process->addItem(item);
    process->setMapToCurrent();
    // Home is where it starts, also for one that sets off along its path: a stop floats it there.
    const WorldPoint at = item->getWorldPosition();
    process->home = Vector3(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z));
    // Here the flag keeps the lantern at home, the reverse of the PathPlatform constructor, where
    // it starts the path.
    if (item->flags() & PathPlatform::flagBuildAtStart) {
        item->setFlags(item->flags() & ~PathPlatform::flagRunning);
    } else if (process->path.build(*item, PathPlatform::pathTag(*item, 0))) {
        item->setFlags(item->flags() | PathPlatform::flagRunning);
    }
    return process;
}

void NewFloatingLanthorn::run()
{
    const std::uint32_t now = tick();
    // The first run counts as 0 ms and a long pause as at most 200 ms. The unsigned difference
    // survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const float dt = ticking_ ? std::min(200.0f, static_cast<float>(now - lastTick_)) : 0.0f;
    lastTick_ = now;
    ticking_ = true;
    step(dt);
}

void NewFloatingLanthorn::step(float frameMilliseconds)
{
    Item* item = lantern.get();
    // While the lantern is not shown its clock stands still and a waiting command stays waiting.
    if (!Item::isLive(item) || !(item->flags() & Item::flagShown))
        return;
    // Flag and word are cleared before the command is obeyed, so each one acts once.
    if (item->flags() & PathPlatform::flagCommand) {
        item->setFlags(item->flags() & ~PathPlatform::flagCommand);
        const std::int32_t word = item->getProperty(PathPlatform::commandProperty);
        item->setProperty(PathPlatform::commandProperty, 0);
        bool started = false, stopped = false, rebuilt = false;
        PathPlatform::obeyCommand(path, *item, endMode, word, started, stopped, rebuilt);
    }
    if (!(item->flags() & PathPlatform::flagRunning)) {
        // One bob takes 4 seconds: 22 units above home at time 1, 22 below at time 3. The wrap at
        // 10000 seconds is 2500 whole bobs, so it cannot be seen.
        time = std::fmod(time + frameMilliseconds / 1000.0f, 10000.0f);
        // Always measured from home, so rounding does not add up and a stopped lantern heads back
        // there.
        const Vector3 bob = home + Vector3(0.0f, 0.0f, 22.0f * std::sin(time * halfPi));
        lantern.slideTo(WorldPoint(bob), -1.0f);
        return;
    }
    time = std::fmod(time + frameMilliseconds / 1000.0f, 10000.0f);
    Vector3 position;
    Quaternion orientation;
    bool stopped = false;
    if (!stepAlongPath(path, *item, endMode, offPath, returnStep, returnTarget, frameMilliseconds,
                       22.0f * std::sin(time * halfPi), position, orientation, stopped))
        return;
    // Only the flag is cleared; the lantern still makes this last move to the end of its path.
    if (stopped)
        item->setFlags(item->flags() & ~PathPlatform::flagRunning);
    // When the slide is refused the path's step is taken back, so it does not run ahead of the
    // lantern.
    if (!lantern.slideToWithOrientation(WorldPoint(position), orientation, -1.0f, nullptr))
        path.undo();
}

// Stores the milliseconds since the last run instead of the tick itself, which means nothing after
// a restart. The return target is not stored; load works it out again.
int NewFloatingLanthorn::save(std::FILE* f)
{
    const bool ok = ItemProcess::save(f) == 1 && SaveStream::writeU32(Version, f) &&
                    SaveStream::writeU32(lantern.save(), f) && path.save(f) && SaveStream::writeF32(time, f) &&
                    SaveStream::writeI32(offPath, f) && savefields::writeVector(f, home) &&
                    savefields::writeVector(f, returnStep) && SaveStream::writeI32(endMode, f) &&
                    SaveStream::writeU32(ticking_ ? 1 : 0, f) && SaveStream::writeU32(tick() - lastTick_, f) &&
                    savefields::writeZeros(f, 2);
    return ok ? 1 : 0;
}

int NewFloatingLanthorn::load(std::FILE* f)
{
    std::uint32_t version = 0, handle = 0;
    if (ItemProcess::load(f) != 1 || !SaveStream::readU32(version, f) || version < 1 || version > Version ||
        !SaveStream::readU32(handle, f))
        return 0;
    lantern.load(handle);
    // Version 1 kept no clock: its lantern takes its first frame after the load as 0 ms.
    std::uint32_t ticking = 0, age = 0;
    // Both versions have the same length: version 1 skips four reserved words, version 2 reads two
    // of them and skips two. An end mode outside 0 to 2 rejects the record.
    const bool ok = path.load(f) && SaveStream::readF32(time, f) && SaveStream::readI32(offPath, f) &&
                    savefields::readVector(f, home) && savefields::readVector(f, returnStep) &&
                    SaveStream::readI32(endMode, f) &&
                    (version == 1 || (SaveStream::readU32(ticking, f) && SaveStream::readU32(age, f))) &&
                    savefields::skipWords(f, version == 1 ? 4 : 2) && endMode >= 0 && endMode <= 2;
    if (!ok)
        return 0;
    // Needs the path, the clock and offPath, so it must follow the reads.
    resumeReturnTarget(path, offPath, 22.0f * std::sin(time * halfPi), returnTarget);
    // The frame under way when it was saved goes on from the load.
    ticking_ = ticking != 0;
    // With an age of 30 and a tick of 5000 the last run counts as 4970, so a run at 5016 gets 46
    // ms.
    lastTick_ = tick() - age;
    return 1;
}
