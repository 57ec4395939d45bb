#pragma once
// The process that paces the game: once per scheduler pass it waits for the system tick count to
// change, then runs the game object's tick with the previous frame's duration.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/Process.h"

class GameTick : public Process {
public:
    static constexpr std::uint32_t LayerVersion = 1;
    static constexpr std::size_t FrameTimeCount = 128;

    // Milliseconds of a 32-bit clock that wraps.
    using TimeSource = std::uint32_t (*)();

    // Takes the multimedia time as the start of the first frame and becomes the one game tick.
    GameTick();
    ~GameTick() override;

    void run() override;
    void terminate() override;

    // The base record, the layer (version 1, the 128 frame times, the ring index, lastStamp,
    // lastFrameTime and the multimedia time of saving, all 32-bit little-endian), then the game
    // object's layer (GameApp::save). Answer 1 on success, 0 when the file failed; load also
    // answers 0, reading nothing after the version, when the version is not 1, and when the stored
    // ring index is outside the ring; the game object's layer does not change load's answer. A
    // failed load changes nothing of the layer. After a load the time between saving and loading
    // does not count as a frame.
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // Restarts frame measurement at the given multimedia time, so that a frozen period is not
    // counted as a frame.
    void setLastStamp(std::uint32_t now) { lastStamp_ = now; }
    std::uint32_t lastStamp() const { return lastStamp_; }
    std::int32_t lastFrameTime() const { return lastFrameTime_; }
    // The last measured frame durations in milliseconds, a ring; ringIndex is the next entry.
    const std::array<std::int32_t, FrameTimeCount>& frameTimes() const { return frameTimes_; }
    std::uint32_t ringIndex() const { return ringIndex_; }

    // Replaces the multimedia time and the system tick count that every game tick reads; null
    // restores win::timeGetTime and win::getTickCount.
    static void setTimeSources(TimeSource multimediaTime, TimeSource tickCount);
    // The system tick count as the game reads it: the source setTimeSources gave.
    static std::uint32_t ticks();

private:
    std::array<std::int32_t, FrameTimeCount> frameTimes_{};
    std::uint32_t ringIndex_ = 0;
    std::uint32_t lastStamp_ = 0;      // multimedia time at the end of the last tick
    std::int32_t lastFrameTime_ = 15;  // milliseconds
};

// The one game tick; cleared by its terminate and its destructor.
extern GameTick* gameTick;

// The system tick count at which the last tick ran.
extern std::uint32_t lastTickCount;
