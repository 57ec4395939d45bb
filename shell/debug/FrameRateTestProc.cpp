/*
 * Walks the avatar to each target in turn and counts one frame per run; once idle after the last
 * walk, it writes the report and terminates. Every run first measures the gap since the run
 * before, so the pause figure depends on the tick that run saved.
 */
#include "shell/debug/FrameRateTestProc.h"

#include <algorithm>
#include <cstdio>

const Vector3 FrameRateTestProc::targets[TargetCount] = {
    {64257.0f, 61119.0f, 2423.0f}, {63427.0f, 61143.0f, 2440.0f}, {63469.0f, 59737.0f, 2431.0f},
    {64234.0f, 59683.0f, 2427.0f}, {64180.0f, 56021.0f, 2123.0f},
};

FrameRateTestProc::FrameRateTestProc(Avatar walker, std::string reportFolder, std::function<std::uint32_t()> now)
    : avatar(std::move(walker)), reportPath(std::move(reportFolder) + "pathfind.txt"), clock(std::move(now))
{
    setName("FrameRateTestProc");
    startTick = lastTick = clock ? clock() : 0;
}

void FrameRateTestProc::run()
{
    const std::uint32_t now = clock ? clock() : 0;
    // Must come before lastTick is overwritten; the unsigned subtraction stays right when the tick
    // counter wraps.
    longestPause = std::max(longestPause, now - lastTick);
    lastTick = now;
    if (!avatar.isWalking || !avatar.isWalking()) {
        // Reached only while no walk is running, so the last walk counts in full. This closing run
        // is not added to frames.
        if (targetsStarted >= targetCount) {
            writeReport(now);
            terminate();
            return;
        }
        if (avatar.startPathfind)
            avatar.startPathfind(targets[targetsStarted]);
        ++targetsStarted;
    }
    ++frames;
}

void FrameRateTestProc::writeReport(std::uint32_t now) const
{
    std::FILE* file = std::fopen(reportPath.c_str(), "a");
    if (!file)
        return;
    const std::uint32_t elapsed = now - startTick;
    std::fprintf(file, "-------------------------\n");
    // 600 frames in 20000 ms give 30; zero elapsed time is caught before the division.
    std::fprintf(file, "   Average FPS: %fd\n", elapsed ? frames * 1000.0 / elapsed : 0.0);
    std::fprintf(file, "Total Duration: %f\n", elapsed * 0.001);
    std::fprintf(file, " Longest Pause: %f\n", longestPause * 0.001);
    std::fclose(file);
}
