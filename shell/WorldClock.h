#pragma once
// The process that advances the game time by each frame's step.

#include <cstdint>
#include <cstdio>

#include "core/Process.h"
#include "shell/GameTime.h"

class WorldClock : public Process {
public:
    static constexpr std::uint32_t LayerVersion = 1;

    // Starts at 0:00 of day 0 and becomes the one world clock.
    WorldClock();
    ~WorldClock() override;

    // Sets the frame steps from the elapsed milliseconds of this frame, already multiplied by
    // gameSpeedFactor. Needs no world clock.
    static void setFrameTime(std::uint32_t elapsed);

    // Moves clock on by frameStep.
    void run() override;
    void terminate() override;

    // The base record, then the layer: version 1, the clock and four frame steps (all 32-bit
    // little-endian). Answer 1 on success, 0 when the file failed; load also answers 0, and reads
    // nothing after the version, when the version is not 1. A failed load changes nothing of the
    // layer. frameStepB is not stored.
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    GameTime clock;
};

// The one world clock; cleared by its terminate and its destructor.
extern WorldClock* worldClock;
