/*
 * Turns each frame's elapsed time into the shared frame steps and adds frameStep to the game
 * clock. setFrameTime has to come before run in a frame, or the clock moves by the previous step.
 * The steps live outside the object, yet save and load carry them along with the clock.
 */
#include "shell/WorldClock.h"

#include "core/ProcessSaveRecord.h"
#include "core/ProcessTable.h"
#include "core/SaveStream.h"

WorldClock* worldClock = nullptr;

namespace {

// While the global run mask is exactly this, time is stopped.
constexpr std::uint32_t TimeStoppedRunMask = 64;
// The largest step at game speed factor 1: one second.
constexpr std::uint32_t MaxFrameStep = 1000;

} // namespace

WorldClock::WorldClock()
{
    setName("WorldClock");
    procType = 0;
    setRunMask(127);
    worldClock = this;
}

WorldClock::~WorldClock()
{
    // A newer clock may have taken the pointer; it must keep it.
    if (worldClock == this)
        worldClock = nullptr;
}

void WorldClock::setFrameTime(std::uint32_t elapsed)
{
    rawFrameStep = elapsed;
    // Frames per second in 16.16 fixed point, one eighth new and seven eighths old: 20 ms feeds in
    // 50 x 65536. Zero is skipped to avoid dividing by it.
    if (elapsed != 0)
        smoothedFrameRate = (65536000u / elapsed + 7u * smoothedFrameRate) >> 3;
    if (elapsed > MaxFrameStep && gameSpeedFactor == 1)
        elapsed = MaxFrameStep;
    // Taken before the stop test, so this step keeps its value while time is stopped.
    cappedFrameStep = elapsed;
    if (getGlobalRunMask() == TimeStoppedRunMask)
        elapsed = 0;
    frameStep = elapsed;
    frameStepB = elapsed;
    frameStepC = elapsed;
}

void WorldClock::run()
{
    clock.advance(frameStep);
}

void WorldClock::terminate()
{
    if (worldClock == this)
        worldClock = nullptr;
    Process::terminate();
}

int WorldClock::save(std::FILE* file)
{
    bool ok = Process::save(file) == ProcessSaveRecord::ItemCount;
    const std::uint32_t layer[] = {
        LayerVersion, clock.timeOfDay, static_cast<std::uint32_t>(clock.day), rawFrameStep, frameStep, frameStepC,
        cappedFrameStep,
    };
    for (std::uint32_t value : layer)
        ok = ok && SaveStream::writeU32(value, file);
    return ok ? 1 : 0;
}

int WorldClock::load(std::FILE* file)
{
    if (Process::load(file) != ProcessSaveRecord::ItemCount)
        return 0;
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version, file) || version != LayerVersion)
        return 0;
    // Read whole before anything is assigned, in the order save wrote it.
    std::uint32_t layer[6];
    for (std::uint32_t& value : layer) {
        if (!SaveStream::readU32(value, file))
            return 0;
    }
    clock.timeOfDay = layer[0];
    clock.day = static_cast<std::int32_t>(layer[1]);
    rawFrameStep = layer[2];
    frameStep = layer[3];
    frameStepC = layer[4];
    cappedFrameStep = layer[5];
    return 1;
}
