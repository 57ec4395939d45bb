#pragma once
// A test seam: with Q7_CLOCK_NEAR_WRAP=1 the game's clocks start just before they wrap, so that a
// run plays across each wrap: the tick count every part reads (TickLeadMs before its 32-bit
// wrap), a scripted run's paced time (PacedLeadMs before its wrap), the world clock (WorldLeadUnits
// before midnight of the day the game starts on) and the own clocks of the floating supports and
// vehicles (SupportLeadSeconds before their 10,000 s wrap). The world clock's time of day is thus
// not the one the game would start at; Q7_CLOCK_NEAR_WRAP=ticks moves every clock but the world
// clock, for runs that need the hour of the day they start at.

#include <cstdint>

class ClockNearWrap {
public:
    static constexpr std::uint32_t TickLeadMs = 30'000;
    static constexpr std::uint32_t PacedLeadMs = 20'000;
    static constexpr std::uint32_t WorldLeadUnits = 20'000;
    static constexpr float SupportLeadSeconds = 20.0f;

    // Reads Q7_CLOCK_NEAR_WRAP (unset, empty or 0: off; 1: on; ticks: on but for the world clock);
    // any other value is reported and leaves the clocks alone. On, the tick count and the supports'
    // clocks move at once.
    static bool loadFromEnvironment();
    static bool on();
    // On, and the world clock moves too (the value 1).
    static bool worldClockOn();
    // Once the paced time has started: it moves to its lead before the wrap.
    static void startPacedTime();
    // Once the game has set its start time: the world clock moves to its lead before midnight.
    static void startWorldClock();
    // The clocks run as their own again.
    static void turnOff();
};
