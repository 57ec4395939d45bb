/*
 * Shifts the game's clocks to just short of their wrap when an environment variable asks for it.
 * Two flags hold the choice: one for the mode as a whole, one for the world clock.
 * loadFromEnvironment must run first, as it sets the flags the two start functions test; those do
 * nothing while their flag is off.
 */
#include "shell/ClockNearWrap.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/CrashBox.h"
#include "motion/supports/MovingSupport.h"
#include "platform/win/Time.h"
#include "shell/GameTime.h"
#include "shell/ScriptedInput.h"
#include "shell/WorldClock.h"

namespace {

bool nearWrap = false;
bool worldNearWrap = false;

} // namespace

bool ClockNearWrap::loadFromEnvironment()
{
    // Starting from the off state means that each early return below leaves the clocks unshifted,
    // even on a second call.
    turnOff();
    const char* text = std::getenv("Q7_CLOCK_NEAR_WRAP");
    if (!text || !*text || std::string(text) == "0")
        return true;
    const std::string value(text);
    if (value != "1" && value != "ticks") {
        std::fprintf(stderr, "Q7_CLOCK_NEAR_WRAP %s: not 0, 1 or ticks; the clocks start as their own\n", text);
        logMessage("Q7_CLOCK_NEAR_WRAP %s: not 0, 1 or ticks; the clocks start as their own", text);
        return false;
    }
    nearWrap = true;
    worldNearWrap = value == "1";
    win::setTickOffset(0);
    // The count must be read with a zero offset. With a count of 1,000 the offset is
    // 4,294,936,296, and the two add up to 4,294,937,296, which is 30,000 below 2^32.
    win::setTickOffset(0u - TickLeadMs - win::getTickCount());
    MovingSupport::startClocksNearWrap(SupportLeadSeconds);
    logMessage("Q7_CLOCK_NEAR_WRAP: the tick count wraps in %u ms, the supports' clocks in %g s",
               static_cast<unsigned>(TickLeadMs), static_cast<double>(SupportLeadSeconds));
    return true;
}

bool ClockNearWrap::on()
{
    return nearWrap;
}

bool ClockNearWrap::worldClockOn()
{
    return worldNearWrap;
}

void ClockNearWrap::startPacedTime()
{
    if (!nearWrap)
        return;
    ScriptedInput::setPacedTime(0u - PacedLeadMs);
    logMessage("Q7_CLOCK_NEAR_WRAP: the paced time wraps in %u ms", static_cast<unsigned>(PacedLeadMs));
}

void ClockNearWrap::startWorldClock()
{
    if (!worldNearWrap || !worldClock)
        return;
    const std::int32_t day = worldClock->clock.day;
    // The day is passed back unchanged, so only the time of day moves.
    worldClock->clock.set(GameTime::UnitsPerDay - WorldLeadUnits, day);
    logMessage("Q7_CLOCK_NEAR_WRAP: the world clock reaches midnight of day %d in %u units", static_cast<int>(day),
               static_cast<unsigned>(WorldLeadUnits));
}

void ClockNearWrap::turnOff()
{
    nearWrap = false;
    worldNearWrap = false;
    win::setTickOffset(0);
    MovingSupport::startClocksNearWrap(0.0f);
}
