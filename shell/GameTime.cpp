/*
 * Does the clock arithmetic and defines the globals that hold the current frame's step. plus works
 * on a copy and carries whole days, and advance stores that result back; set takes its arguments
 * as they are, with no carry.
 */
#include "shell/GameTime.h"

std::uint32_t rawFrameStep = 0;
std::uint32_t cappedFrameStep = 0;
std::uint32_t frameStep = 0;
std::uint32_t frameStepB = 0;
std::uint32_t frameStepC = 0;
std::uint32_t smoothedFrameRate = 65536;
std::int32_t gameSpeedFactor = 1;

bool GameTime::isHourBetween(std::uint32_t from, std::uint32_t to) const
{
    if (from == to)
        return true;
    std::uint32_t hour = timeOfDay / UnitsPerHour;
    // A span from 22 to 4 becomes 22 to 28, and hour 2 counts as 26, which lies inside; hour 5
    // becomes 29 and falls outside.
    if (from > to) {
        to += 24;
        if (hour < from)
            hour += 24;
    }
    return from <= hour && hour < to;
}

GameTime GameTime::set(std::uint32_t time, std::int32_t newDay)
{
    timeOfDay = time;
    day = newDay;
    return *this;
}

GameTime GameTime::plus(std::uint32_t units, std::int32_t days) const
{
    // Wide enough that no sum of a time of day and a 32-bit step wraps.
    std::uint64_t time = std::uint64_t{timeOfDay} + units;
    std::uint32_t carried = 0;
    if (time > UnitsPerDay) {
        // Subtracting one first keeps the exact end of a day in that day: 25,920,000 carries 1 and
        // leaves 12,960,000, not 0.
        const std::uint64_t wholeDays = (time - 1) / UnitsPerDay;
        time -= wholeDays * UnitsPerDay;
        carried = static_cast<std::uint32_t>(wholeDays);
    }
    GameTime result;
    result.timeOfDay = static_cast<std::uint32_t>(time);
    // Day counts wrap rather than overflow.
    result.day = static_cast<std::int32_t>(static_cast<std::uint32_t>(day) + carried + static_cast<std::uint32_t>(days));
    return result;
}

GameTime GameTime::advance(std::uint32_t units, std::int32_t days)
{
    *this = plus(units, days);
    return *this;
}
