#pragma once
// Game time in clock units: at game speed factor 1 one unit is one real millisecond; a game hour is
// 540,000 units, a game day 12,960,000 (3.6 real hours).

#include <cstdint>

struct GameTime {
    static constexpr std::uint32_t UnitsPerSecond = 150;
    static constexpr std::uint32_t UnitsPerMinute = 9000;
    static constexpr std::uint32_t UnitsPerHour = 540000;
    static constexpr std::uint32_t UnitsPerDay = 12960000;

    // After any carry in 1 to UnitsPerDay; exactly UnitsPerDay stays in its day.
    std::uint32_t timeOfDay = 0;
    std::int32_t day = 0;

    // True when from equals to, else when the hour of the day lies in [from, to); a span with from
    // above to runs over midnight. Hours are 0 to 23.
    bool isHourBetween(std::uint32_t from, std::uint32_t to) const;

    GameTime set(std::uint32_t time, std::int32_t newDay);
    // This time moved on by units, carrying whole days, then by days.
    GameTime plus(std::uint32_t units, std::int32_t days) const;
    GameTime plus(std::uint32_t units) const { return plus(units, 0); }
    // As plus, in place; answers the new value.
    GameTime advance(std::uint32_t units, std::int32_t days);
    GameTime advance(std::uint32_t units) { return advance(units, 0); }
};

// Frame steps: milliseconds of game time of the current frame, set once per frame by
// WorldClock::setFrameTime.
extern std::uint32_t rawFrameStep;      // elapsed real ms times gameSpeedFactor
extern std::uint32_t cappedFrameStep;   // rawFrameStep, at most 1000 while gameSpeedFactor is 1
extern std::uint32_t frameStep;         // cappedFrameStep, 0 while time is stopped
extern std::uint32_t frameStepB;        // copy of frameStep
extern std::uint32_t frameStepC;        // copy of frameStep
// Frames per second, unsigned 16.16 fixed point; follows each step with a weight of one eighth.
extern std::uint32_t smoothedFrameRate;
// Multiplies the elapsed real time; 200 while a ship is sailed, else 1.
extern std::int32_t gameSpeedFactor;
