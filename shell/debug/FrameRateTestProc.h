#pragma once
// A scripted walk that measures the frame rate: the avatar walks to five fixed targets one after
// another, then the average frame rate, the duration and the longest pause are appended to
// "pathfind.txt" in the game folder and the process ends.

#include <cstdint>
#include <functional>
#include <string>

#include "core/Process.h"
#include "core/Vector3.h"

class FrameRateTestProc : public Process {
public:
    struct Avatar {
        // True while the avatar walks a path.
        std::function<bool()> isWalking;
        // Starts a pathfinding walk toward the target (mode 1, radius 50).
        std::function<void(const Vector3& target)> startPathfind;
    };
    static constexpr int TargetCount = 5;
    static const Vector3 targets[TargetCount];

    // reportFolder ends in a separator; now gives the tick count in milliseconds.
    FrameRateTestProc(Avatar avatar, std::string reportFolder, std::function<std::uint32_t()> now);
    void run() override;

    std::uint32_t startTick = 0;
    std::uint32_t frames = 0;
    std::uint32_t longestPause = 0;
    std::uint32_t lastTick = 0;
    std::int32_t targetCount = TargetCount;
    std::int32_t targetsStarted = 0;

private:
    void writeReport(std::uint32_t now) const;

    Avatar avatar;
    std::string reportPath;
    std::function<std::uint32_t()> clock;
};
