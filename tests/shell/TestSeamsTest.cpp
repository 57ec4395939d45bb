// The save-and-load seam (Q7_SAVE_EVERY) and the clocks-at-their-wrap seam (Q7_CLOCK_NEAR_WRAP):
// the values each takes and refuses, and where the clocks start.

#include "motion/supports/MovingSupport.h"
#include "platform/win/Time.h"
#include "shell/ClockNearWrap.h"
#include "shell/SaveGameManager.h"
#include "shell/SaveRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

// A value that is no interval is reported and makes no round trips; none is made before its
// interval has passed, nor while saving is locked.
TEST(SaveRoundTrip, TheIntervalComesFromTheEnvironmentAndATripWaitsForAMomentThePlayerCouldSave)
{
    const struct {
        const char* value;
        bool good;
        std::uint32_t interval;
    } cases[] = {
        {"700", true, 700},     {"1009", true, 1009}, {"3600000", true, 3600000}, {"0x10", true, 16},
        {"0", false, 0},        {"3600001", false, 0}, {"-5", false, 0},          {"700ms", false, 0},
        {"", true, 0},
    };
    for (const auto& c : cases) {
        setenv("Q7_SAVE_EVERY", c.value, 1);
        EXPECT_EQ(SaveRoundTrip::loadFromEnvironment(1000), c.good) << c.value;
        EXPECT_EQ(SaveRoundTrip::interval(), c.interval) << c.value;
    }
    unsetenv("Q7_SAVE_EVERY");
    EXPECT_TRUE(SaveRoundTrip::loadFromEnvironment(0));
    EXPECT_EQ(SaveRoundTrip::interval(), 0u);

    SaveRoundTrip::setInterval(500, 0);
    SaveGameManager::lockSaving();
    for (const std::uint32_t now : {100u, 500u, 5000u})
        EXPECT_FALSE(SaveRoundTrip::serve(now)) << now;
    SaveGameManager::unlockSaving();
    EXPECT_FALSE(SaveRoundTrip::serve(499));
    EXPECT_EQ(SaveRoundTrip::trips(), 0);
    SaveRoundTrip::setInterval(0, 0);
}

// On, the tick count reads just before its 32-bit wrap and the supports' own clocks start before
// theirs. Off (unset, 0, or a value it refuses) the clocks are their own.
TEST(ClockNearWrap, TheTickCountAndTheSupportsClocksStartJustBeforeTheirWrap)
{
    const struct {
        const char* value;
        bool good;
        bool on;
    } cases[] = {{"1", true, true}, {"0", true, false}, {"", true, false}, {"2", false, false}, {"yes", false, false}};
    for (const auto& c : cases) {
        setenv("Q7_CLOCK_NEAR_WRAP", c.value, 1);
        EXPECT_EQ(ClockNearWrap::loadFromEnvironment(), c.good) << c.value;
        EXPECT_EQ(ClockNearWrap::on(), c.on) << c.value;
        const std::uint32_t left = 0u - win::getTickCount();
        if (c.on) {
            EXPECT_LE(left, ClockNearWrap::TickLeadMs) << c.value;
            EXPECT_GT(left, ClockNearWrap::TickLeadMs - 5000) << c.value;
            EXPECT_FLOAT_EQ(MovingSupport::ownClockStart(3.0f),
                            MovingSupport::ownClockWrap - ClockNearWrap::SupportLeadSeconds);
        } else {
            EXPECT_FLOAT_EQ(MovingSupport::ownClockStart(3.0f), 3.0f) << c.value;
        }
    }
    setenv("Q7_CLOCK_NEAR_WRAP", "1", 1);
    ASSERT_TRUE(ClockNearWrap::loadFromEnvironment());
    ClockNearWrap::turnOff();
    unsetenv("Q7_CLOCK_NEAR_WRAP");
    EXPECT_FALSE(ClockNearWrap::on());
    EXPECT_FLOAT_EQ(MovingSupport::ownClockStart(3.0f), 3.0f);
}

} // namespace
