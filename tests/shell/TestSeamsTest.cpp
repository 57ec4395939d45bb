// The save-and-load seam (Q7_SAVE_EVERY) and the clocks-at-their-wrap seam (Q7_CLOCK_NEAR_WRAP):
// the values each takes and refuses, and where the clocks start.

#include "core/ProcessTable.h"
#include "motion/supports/MovingSupport.h"
#include "platform/win/Time.h"
#include "world/GameMap.h"
#include "world/MapItemStore.h"
#include "shell/ClockNearWrap.h"
#include "shell/GameApp.h"
#include "shell/GameTime.h"
#include "shell/SaveGameManager.h"
#include "shell/SaveRoundTrip.h"
#include "shell/WorldClock.h"
#include "tests/shell/SaveGameFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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
// theirs; the world clock moves to just before midnight of its day, except with ticks. Off (unset,
// 0, or a value it refuses) the clocks are their own.
TEST(ClockNearWrap, TheTickCountAndTheSupportsClocksStartJustBeforeTheirWrap)
{
    const struct {
        const char* value;
        bool good;
        bool on;
        bool world;
    } cases[] = {{"1", true, true, true},     {"ticks", true, true, false}, {"0", true, false, false},
                 {"", true, false, false},    {"2", false, false, false},   {"yes", false, false, false},
                 {"tick", false, false, false}};
    const std::uint32_t startTime = 10 * GameTime::UnitsPerHour;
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
        // Unregistered: a clock on this stack must not stay in the process table past the test.
        setProcessRegistrationEnabled(false);
        WorldClock world;
        setProcessRegistrationEnabled(true);
        world.clock.set(startTime, 4);
        ClockNearWrap::startWorldClock();
        EXPECT_EQ(world.clock.timeOfDay,
                  c.world ? GameTime::UnitsPerDay - ClockNearWrap::WorldLeadUnits : startTime) << c.value;
        EXPECT_EQ(world.clock.day, 4) << c.value;
    }
    setenv("Q7_CLOCK_NEAR_WRAP", "1", 1);
    ASSERT_TRUE(ClockNearWrap::loadFromEnvironment());
    ClockNearWrap::turnOff();
    unsetenv("Q7_CLOCK_NEAR_WRAP");
    EXPECT_FALSE(ClockNearWrap::on());
    EXPECT_FLOAT_EQ(MovingSupport::ownClockStart(3.0f), 3.0f);
}

} // namespace

namespace savetest {

using ScratchSlotTest = SaveGameTest;

// The seam's slot is a file of its own beside the player's slots: saving and loading it, or
// failing to, leaves start.dat as it was and shows the player nothing.
TEST_F(ScratchSlotTest, TheScratchSlotIsNoneOfThePlayersAndLeavesStartDatAlone)
{
    const std::string start("Q7.008\x02\0\0\0", 10);
    const std::string scratch = game_.file("savegame/roundtrip.sav");
    std::string good;
    bool saved = false, loaded = false, damagedLoaded = true;
    runGame([&](int frame) {
        if (frame == 1) {
            // The start data ship no pool files: the store's compact pool goes to static.
            gameApp->currentMap->itemStore()->savePools(false);
            testsupport::writeWholeFile(game_.file("savegame/start.dat"), start);
            saved = SaveGameManager::save(SaveGameManager::ScratchSlot, nullptr, "round trip");
            good = testsupport::readWholeFile(scratch);
            loaded = SaveGameManager::load(SaveGameManager::ScratchSlot);
            return true;
        }
        // The processes member cut inside its story flags: refused once the running game is down.
        // Tag, no text, the label "round trip", the header fields, then the thumbnail's length.
        const std::size_t thumbnailAt = 6 + 4 + 4 + 11 + 52;
        std::uint32_t thumbnail = 0, length = 0;
        std::memcpy(&thumbnail, good.data() + thumbnailAt, 4);
        const std::size_t at = thumbnailAt + 4 + thumbnail;
        std::memcpy(&length, good.data() + at, 4);
        const std::uint32_t cut = 100;
        const std::string damaged = good.substr(0, at) + std::string(reinterpret_cast<const char*>(&cut), 4) +
                                    good.substr(at + 4, cut) + good.substr(at + 4 + length);
        testsupport::writeWholeFile(scratch, damaged);
        damagedLoaded = SaveGameManager::load(SaveGameManager::ScratchSlot);
        return false;
    });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(damagedLoaded);
    EXPECT_EQ(testsupport::readWholeFile(game_.file("savegame/start.dat")), start);
    for (const auto& entry : std::filesystem::directory_iterator(game_.file("savegame")))
        EXPECT_FALSE(entry.path().filename().string().starts_with("q7game")) << entry.path();
    EXPECT_TRUE(messages().empty()) << messages().front();
}

} // namespace savetest
