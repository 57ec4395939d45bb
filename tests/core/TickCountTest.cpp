// Deadlines on the wrapping tick count: reached and passed by signed difference, past 2^31 ms of
// uptime and across the wrap; 0 is due at once.

#include "core/TickCount.h"

#include <gtest/gtest.h>

TEST(TickCount, DeadlinesHoldPastHalfTheRangeAndAcrossTheWrap)
{
    struct Case {
        std::uint32_t now, deadline;
        bool reached, passed;
        std::uint32_t left;
    };
    const Case cases[] = {
        {1000, 2000, false, false, 1000},
        {2000, 2000, true, false, 0},
        {2001, 2000, true, true, 0},
        {0x90000000u, 0, true, true, 0},                   // "at once", late in the range
        {0x90000000u, 0x90000000u + 5000, false, false, 5000},
        {0xfffff000u, 0x00000100u, false, false, 0x1100},  // the deadline lies past the wrap
        {0x00000200u, 0x00000100u, true, true, 0},          // and now too
        {0x00000200u, 0xfffff000u, true, true, 0},          // set before the wrap, read after it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tickReached(c.now, c.deadline), c.reached) << std::hex << c.now << " " << c.deadline;
        EXPECT_EQ(tickPassed(c.now, c.deadline), c.passed) << std::hex << c.now << " " << c.deadline;
        EXPECT_EQ(ticksLeft(c.now, c.deadline), c.left) << std::hex << c.now << " " << c.deadline;
    }
}
