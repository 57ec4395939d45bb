/*
 * Checks the global flag store that talks share: its range limits, change log, names, save block
 * and the array it can be bound to, and then the word that tells a talk how it was started. The
 * flags are one shared state, so the fixture clears them before and after each of its tests. The
 * log sink and the bound array are shared in the same way, so a test that swaps one puts it back
 * before it ends.
 */
#include "core/CrashBox.h"
#include "talk/ConversationEntryState.h"
#include "talk/GlobalFlags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class GlobalFlagsTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalFlags::clear(); }
    void TearDown() override { GlobalFlags::clear(); }
};

TEST_F(GlobalFlagsTest, OutOfRangeReadsZeroAndWritesNothing)
{
    GlobalFlags::set(1024, 1);
    GlobalFlags::set(-1, 1);
    for (int n = 0; n < GlobalFlags::count; ++n)
        ASSERT_EQ(GlobalFlags::get(n), 0) << n;
    EXPECT_EQ(GlobalFlags::get(1024), 0);
    EXPECT_EQ(GlobalFlags::get(-1), 0);
    // 1023 is the last number in range, and a value is cut to its low byte, so 0x1FF is kept as
    // 0xFF.
    GlobalFlags::set(1023, 0x1FF);
    EXPECT_EQ(GlobalFlags::get(1023), 0xFF);
}

// Each change of a flag is one log line with its old and new value; a write that changes nothing
// or misses the range logs nothing.
TEST_F(GlobalFlagsTest, EachChangeIsLogged)
{
    std::vector<std::string> lines;
    const LogSink previous = setLogSink([&](const char* text) { lines.emplace_back(text); });
    GlobalFlags::set(766, 1);
    GlobalFlags::set(766, 1);
    // The low byte of 0x102 is 2, and the log shows the stored value: 1 -> 2, not 1 -> 258.
    GlobalFlags::set(766, 0x102);
    GlobalFlags::set(1024, 1);
    GlobalFlags::set(0, 0);
    // The sink refers to the local vector, so it must be replaced before lines goes out of scope.
    setLogSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"flag: 766 0 -> 1", "flag: 766 1 -> 2"}));
}

TEST_F(GlobalFlagsTest, NamesCarryTheirNumbers)
{
    EXPECT_STREQ(GlobalFlags::storedName(0), "000GLOBAL_TRIGGER_TEST");
    EXPECT_STREQ(GlobalFlags::name(292), "CORVINA_SHIP_DESTINATION");
    EXPECT_STREQ(GlobalFlags::name(480), "AVATARS_VIRTURE");
    EXPECT_EQ(GlobalFlags::name(481), nullptr);
    for (int n = 0; n < GlobalFlags::namedCount; ++n) {
        // Three digits and the closing zero fill the array exactly. The stored name keeps these
        // digits in front, while name and findByName work without them.
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", n);
        ASSERT_EQ(std::strncmp(GlobalFlags::storedName(n), digits, 3), 0) << n;
    }
    EXPECT_EQ(GlobalFlags::findByName("SHRINE_HONOR_CLEANSED"), 117);
    EXPECT_EQ(GlobalFlags::findByName("NO_SUCH_FLAG"), -1);
}

TEST_F(GlobalFlagsTest, SaveBlockRoundTripsAndShortReadKeepsDelivered)
{
    GlobalFlags::set(3, 1);
    GlobalFlags::set(511, 7);
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(GlobalFlags::write(file));
    GlobalFlags::clear();
    GlobalFlags::set(4, 1);  // set after the save: clear again once loaded
    GlobalFlags::clear();
    std::rewind(file);
    ASSERT_TRUE(GlobalFlags::read(file));
    EXPECT_EQ(GlobalFlags::get(3), 1);
    EXPECT_EQ(GlobalFlags::get(4), 0);
    EXPECT_EQ(GlobalFlags::get(511), 7);

    std::FILE* shortFile = std::tmpfile();
    const unsigned char first[2] = {9, 9};
    // Two bytes are less than a whole block, so read reports failure, yet both bytes stay in flags
    // 0 and 1.
    std::fwrite(first, 1, 2, shortFile);
    std::rewind(shortFile);
    GlobalFlags::clear();
    EXPECT_FALSE(GlobalFlags::read(shortFile));
    EXPECT_EQ(GlobalFlags::get(1), 9);
    std::fclose(file);
    std::fclose(shortFile);
}

TEST_F(GlobalFlagsTest, BoundArrayIsTheOneEveryUserSees)
{
    std::uint8_t own[GlobalFlags::count] = {};
    bindGlobalFlags(own);
    GlobalFlags::set(5, 2);
    EXPECT_EQ(own[5], 2);
    // The binding to the local array is dropped before that array goes away. Flag 5 then reads 0,
    // which shows that the 2 was written to own alone.
    bindGlobalFlags(nullptr);
    EXPECT_EQ(GlobalFlags::get(5), 0);
}

TEST(ConversationEntryStateTest, StarterSetsTheWordOnlyDuringTheTalk)
{
    std::int32_t seen = -5;
    startTalkWithEntryState(3, [&] { seen = firstConversationState(conversationEntryState); });
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(conversationEntryState, 0);
    // An entry state of 0 means that none was asked for, and the talk begins at state 1.
    startTalkWithEntryState(0, [&] { seen = firstConversationState(conversationEntryState); });
    EXPECT_EQ(seen, 1);
}

} // namespace
