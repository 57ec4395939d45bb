/*
 * Works out in one pass when each instruction's window closes, filling a group's slots only once
 * the next different minute turns up.
 */
#include "npc/ScheduleRecord.h"

void ScheduleRecord::computeWindows()
{
    windowEnd.fill(0);
    hasTimes = 0;
    std::uint16_t firstTime = 0;
    std::uint16_t previous = 0;
    int changePoint = 0;
    for (int i = 0; i < timedCount; ++i) {
        const std::uint16_t minute = entries[static_cast<std::size_t>(i)].startMinute;
        if (minute == 0)
            continue;
        hasTimes = 1;
        if (firstTime == 0)
            firstTime = minute;
        if (minute != previous) {
            // For minutes 480, 0, 480, 600 the 600 closes slots 0 to 2; the loop after this one
            // gives slot 3 the first minute, 480.
            for (int slot = changePoint; slot < i; ++slot)
                windowEnd[static_cast<std::size_t>(slot)] = minute;
            changePoint = i;
        }
        previous = minute;
    }
    for (int slot = changePoint; slot < timedCount; ++slot)
        windowEnd[static_cast<std::size_t>(slot)] = firstTime;
}
