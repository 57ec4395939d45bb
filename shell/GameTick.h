#pragma once
// The process that paces the game: once per scheduler pass it waits for the system tick count to
// change, then runs the game object's tick with the previous frame's duration.

#include <array>
#include <cstdint>

#include "core/Process.h"

class GameTick : public Process {
public:
    GameTick();
    ~GameTick() override;

    void run() override;
    void terminate() override;

    // Restarts frame measurement at the given multimedia time, so that a frozen period is not
    // counted as a frame.
    void setLastStamp(std::uint32_t now) { lastStamp_ = now; }
    std::uint32_t lastStamp() const { return lastStamp_; }
    std::int32_t lastFrameTime() const { return lastFrameTime_; }

private:
    std::array<std::int32_t, 128> frameTimes_{};
    std::uint32_t ringIndex_ = 0;
    std::uint32_t lastStamp_ = 0;
    std::int32_t lastFrameTime_ = 15;
};

// The one game tick; cleared by its terminate and its destructor.
extern GameTick* gameTick;

// The system tick count at which the last tick ran.
extern std::uint32_t lastTickCount;
