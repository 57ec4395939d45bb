/*
 * Runs one game tick per change of the tick count and measures how long each frame took. Two
 * clocks do this: the tick count only paces the loop, while the multimedia time gives the
 * durations. Each measured duration goes into a ring and is handed to the next tick. The save and
 * load methods must keep the same order of fields, since the values are stored without names.
 */
#include "shell/GameTick.h"

#include "core/ProcessSaveRecord.h"
#include "platform/win/Time.h"
#include "shell/GameApp.h"
#include "core/SaveStream.h"

GameTick* gameTick = nullptr;
std::uint32_t lastTickCount = 0;

namespace {

GameTick::TimeSource multimediaTime = win::timeGetTime;
GameTick::TimeSource tickCount = win::getTickCount;

} // namespace

void GameTick::setTimeSources(TimeSource multimedia, TimeSource ticks)
{
    multimediaTime = multimedia ? multimedia : win::timeGetTime;
    tickCount = ticks ? ticks : win::getTickCount;
}

std::uint32_t GameTick::ticks()
{
    return tickCount();
}

GameTick::GameTick()
{
    setName("GameTick");
    procType = 0;
    setRunMask(127);
    // The ring holds a duration from the start, so a reader sees no zeros before 128 frames have
    // been measured.
    frameTimes_.fill(66);
    lastStamp_ = multimediaTime();
    gameTick = this;
}

GameTick::~GameTick()
{
    // The comparison keeps the end of an older object from clearing the pointer to a newer one.
    if (gameTick == this)
        gameTick = nullptr;
}

void GameTick::terminate()
{
    if (gameTick == this)
        gameTick = nullptr;
    Process::terminate();
}

void GameTick::run()
{
    if (!gameApp)
        return;
    // Pace the game to the system tick; sleep while it has not moved.
    std::uint32_t now = tickCount();
    while (now == lastTickCount) {
        win::sleepUntilNextTick();
        now = tickCount();
    }
    lastTickCount = now;
    // Two stamps within the same millisecond give 0; the game's tick is given at least 1.
    if (lastFrameTime_ == 0)
        lastFrameTime_ = 1;
    gameApp->tick(static_cast<std::uint32_t>(lastFrameTime_));

    // A frame runs from the end of one tick to the end of the next.
    const std::uint32_t stamp = multimediaTime();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x00000010 it
    // gives 32.
    lastFrameTime_ = static_cast<std::int32_t>(stamp - lastStamp_);
    lastStamp_ = stamp;
    frameTimes_[ringIndex_] = lastFrameTime_;
    ringIndex_ = (ringIndex_ + 1) % FrameTimeCount;
}

int GameTick::save(std::FILE* file)
{
    bool ok = Process::save(file) == ProcessSaveRecord::ItemCount;
    // After the first failed write, ok keeps the remaining ones from running.
    ok = ok && SaveStream::writeU32(LayerVersion, file);
    for (std::int32_t frameTime : frameTimes_)
        ok = ok && SaveStream::writeU32(static_cast<std::uint32_t>(frameTime), file);
    ok = ok && SaveStream::writeU32(ringIndex_, file);
    ok = ok && SaveStream::writeU32(lastStamp_, file);
    ok = ok && SaveStream::writeU32(static_cast<std::uint32_t>(lastFrameTime_), file);
    ok = ok && SaveStream::writeU32(multimediaTime(), file);
    ok = ok && GameApp::save(file);
    return ok ? 1 : 0;
}

int GameTick::load(std::FILE* file)
{
    if (Process::load(file) != ProcessSaveRecord::ItemCount)
        return 0;
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version, file) || version != LayerVersion)
        return 0;
    // The values are read into locals and assigned once all of them are valid, so an early return
    // leaves the members alone.
    std::array<std::int32_t, FrameTimeCount> times{};
    for (std::int32_t& frameTime : times) {
        std::uint32_t value = 0;
        if (!SaveStream::readU32(value, file))
            return 0;
        frameTime = static_cast<std::int32_t>(value);
    }
    std::uint32_t index = 0;
    // Stamp and savedAt together keep the part of a frame that had passed: with stamp 1000,
    // savedAt 1010 and a load at 5000, lastStamp_ becomes 4990, again 10 ms back.
    std::uint32_t stamp = 0;
    std::uint32_t frameTime = 0;
    std::uint32_t savedAt = 0;
    if (!SaveStream::readU32(index, file) || !SaveStream::readU32(stamp, file) ||
        !SaveStream::readU32(frameTime, file) || !SaveStream::readU32(savedAt, file))
        return 0;
    // The next run writes at this index, so 127 is the highest that may be accepted.
    if (index >= FrameTimeCount)
        return 0;
    frameTimes_ = times;
    ringIndex_ = index;
    // The time between saving and loading is not a frame.
    lastStamp_ = stamp - savedAt + multimediaTime();
    lastFrameTime_ = static_cast<std::int32_t>(frameTime);
    // The game object's layer follows; its answer does not change this one.
    GameApp::load(file);
    return 1;
}
