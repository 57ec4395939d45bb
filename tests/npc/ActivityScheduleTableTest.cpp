// Daily schedules as read from activity.flx: the records and instructions of an entry, the time
// windows of timed instructions, and entries that claim more than they hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/FileProblems.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/ScheduleRecord.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"

namespace {

// Builds schedule entries byte by byte and checks how ActivityScheduleTable turns them into
// records, time windows and lookups by minute. The helpers nest: put16 and put32 write numbers,
// record() joins an id, header bytes and instructions, and entry() puts the record count and byte
// size in front. entryClaiming() takes those two numbers as given, so that damaged entries can be
// made. Several tests hand the bytes straight to setSchedule; the last goes through an archive
// file and also follows the global activitySchedules pointer.
struct Op {
    std::uint8_t op;
    std::uint16_t a1;
    std::uint16_t a2;
    std::uint16_t minute;
    std::uint16_t a3;
};

constexpr std::uint8_t End = 0xFF;

// Low byte first, so 480 (0x01E0) goes out as E0 01; put32 keeps the same order by writing its low
// half first.
void put16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A stored record: id, 15 header bytes counting up from 0x10, then the instructions as given.
std::string record(std::uint8_t id, const std::vector<Op>& ops)
{
    std::string out(1, static_cast<char>(id));
    for (int i = 0; i < 15; ++i)
        out.push_back(static_cast<char>(0x10 + i));
    // Fields are written one at a time because the struct may hold padding. An instruction takes 1
    // + 4 * 2 = 9 bytes, so a record is 16 + 9n bytes long: 34 with two instructions.
    for (const Op& op : ops) {
        out.push_back(static_cast<char>(op.op));
        put16(out, op.a1);
        put16(out, op.a2);
        put16(out, op.minute);
        put16(out, op.a3);
    }
    return out;
}

// Both header numbers come from the records, so they agree with what follows. The size leaves out
// the 8 header bytes: smithDay has 61 + 34 = 95.
std::string entry(const std::vector<std::string>& records)
{
    std::string body;
    for (const std::string& r : records)
        body += r;
    std::string out;
    put32(out, static_cast<std::uint32_t>(records.size()));
    put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

std::string entryClaiming(std::uint32_t count, std::uint32_t size, const std::string& body)
{
    std::string out;
    put32(out, count);
    put32(out, size);
    return out + body;
}

// The span points into the string and copies nothing, so the string must outlive the span.
std::span<const std::uint8_t> bytesOf(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

constexpr std::uint8_t StartActivity = static_cast<std::uint8_t>(ScheduleOp::StartActivity);
constexpr std::uint8_t Walk = static_cast<std::uint8_t>(ScheduleOp::Walk);
constexpr std::uint8_t Nop = static_cast<std::uint8_t>(ScheduleOp::Nop);

// 8:00 walk to the forge, work; 12:00 loiter; 20:00 sit (the walk's follower is untimed).
const std::string smithDay = entry({record(1, {{Walk, 3, 7, 480, 60 << 2},
                                              {StartActivity, 16, 0, 0, 0},
                                              {StartActivity, 2, 0, 720, 0},
                                              {StartActivity, 31, 0, 1200, 0},
                                              {End, 0, 0, 0, 0}}),
                                    record(4, {{StartActivity, 20, 5, 0, 30 << 2}, {End, 0, 0, 0, 0}})});

} // namespace

TEST(ActivityScheduleTable, ReadsRecordsInstructionsAndKeptHeaderBytes)
{
    ActivityScheduleTable table;
    ASSERT_TRUE(table.setSchedule(7, bytesOf(smithDay)));
    const std::vector<ScheduleRecord>& list = table.schedule(7);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 1);
    // The closing End counts as an entry but not as a timed instruction, hence 5 against 4. The
    // follower with minute 0 is still among the 4.
    EXPECT_EQ(list[0].entryCount, 5);
    EXPECT_EQ(list[0].timedCount, 4);
    EXPECT_EQ(list[0].hasTimes, 1);
    EXPECT_EQ(list[0].kept[0], 0x10);
    EXPECT_EQ(list[0].kept[14], 0x1E);
    const ScheduleEntry& walk = list[0].entries[0];
    EXPECT_EQ(walk.op, Walk);
    EXPECT_EQ(walk.a1, 3);
    EXPECT_EQ(walk.a2, 7);
    EXPECT_EQ(walk.startMinute, 480);
    // Stored as 60 << 2 = 240; seconds() drops the two low bits, giving 60 again.
    EXPECT_EQ(walk.seconds(), 60);
    EXPECT_TRUE(list[0].entries[4].isEnd());
    EXPECT_EQ(list[1].hasTimes, 0);

    // Addresses are compared: the lookup goes by record id, not by position, and points into the
    // list that schedule() gives. Unknown ids and an NPC without a schedule yield nullptr.
    EXPECT_EQ(table.findScheduleRecord(7, 4), &list[1]);
    EXPECT_EQ(table.findScheduleRecord(7, 1), &list[0]);
    EXPECT_EQ(table.findScheduleRecord(7, 0), nullptr);
    EXPECT_EQ(table.findScheduleRecord(7, 2), nullptr);
    EXPECT_EQ(table.findScheduleRecord(8, 1), nullptr);
    EXPECT_TRUE(table.schedule(352).empty());
    EXPECT_TRUE(table.schedule(-1).empty());
}

TEST(ActivityScheduleTable, RecordEndsAfterThirtyTwoInstructionsWithoutAnEnd)
{
    // Without an End the limit of 32 closes the record, after 16 + 32 * 9 = 304 bytes. No End is
    // counted, so entryCount and timedCount agree.
    std::vector<Op> ops(32, Op{Nop, 0, 0, 0, 0});
    // Thirty-two instructions, then a second record's header, which must not be read as an instruction.
    const std::string bytes = entry({record(1, ops), record(2, {{End, 0, 0, 0, 0}})});
    ActivityScheduleTable table;
    ASSERT_TRUE(table.setSchedule(0, bytesOf(bytes)));
    ASSERT_EQ(table.schedule(0).size(), 2u);
    EXPECT_EQ(table.schedule(0)[0].entryCount, 32);
    EXPECT_EQ(table.schedule(0)[0].timedCount, 32);
    EXPECT_EQ(table.schedule(0)[1].id, 2);
    EXPECT_EQ(table.schedule(0)[1].timedCount, 0);
}

TEST(ActivityScheduleTable, WindowsRunToTheNextDifferentMinuteAndWrapOverMidnight)
{
    ActivityScheduleTable table;
    ASSERT_TRUE(table.setSchedule(7, bytesOf(smithDay)));
    const ScheduleRecord& day = table.schedule(7)[0];
    // The untimed instruction after 480 takes the window of the group it follows.
    EXPECT_EQ(day.windowEnd[0], 720);
    EXPECT_EQ(day.windowEnd[1], 720);
    EXPECT_EQ(day.windowEnd[2], 1200);
    // The last group has no later start, so its window runs on to the first start of the day: 1200
    // to 480. The End at index 4 has no window and stays 0.
    EXPECT_EQ(day.windowEnd[3], 480);
    EXPECT_EQ(day.windowEnd[4], 0);

    struct Case {
        std::uint16_t minute;
        int entry;
    };
    // A window includes its start but not its end: 719 is in the first group, 720 in the next.
    // Minute 480 gives entry 0 though entry 1 has the same window, so the first of a group wins.
    // Minutes 1 to 479 still belong to the 20:00 entry.
    for (const Case& c : {Case{480, 0}, Case{719, 0}, Case{720, 2}, Case{1199, 2}, Case{1200, 3}, Case{1440, 3},
                          Case{1, 3}, Case{479, 3}})
        EXPECT_EQ(ActivityScheduleTable::entryForMinute(day, c.minute), c.entry) << "minute " << c.minute;

    // Instructions that all share one minute hold only that minute when run, but the scan that
    // places the program counter counts them as holding every minute.
    ScheduleRecord shared;
    shared.entries[0] = {StartActivity, 2, 0, 600, 0};
    shared.entries[1] = {StartActivity, 3, 0, 600, 0};
    shared.timedCount = 2;
    shared.computeWindows();
    EXPECT_EQ(shared.windowEnd[0], 600);
    EXPECT_EQ(shared.windowEnd[1], 600);
    EXPECT_EQ(ActivityScheduleTable::entryForMinute(shared, 100), 0);

    ScheduleRecord untimed;
    untimed.entries[0] = {Nop, 0, 0, 0, 0};
    untimed.timedCount = 1;
    untimed.computeWindows();
    EXPECT_EQ(untimed.hasTimes, 0);
    // Without a timed instruction no entry can hold a minute, which -1 reports.
    EXPECT_EQ(ActivityScheduleTable::entryForMinute(untimed, 100), -1);
}

TEST(ActivityScheduleTable, InWindowAndScheduleMinute)
{
    struct Case {
        std::uint16_t start, end, minute;
        bool in;
    };
    // Start below end is a plain range without its end, start above end wraps over midnight
    // (1200..480 holds 1300 and 10 but not 480), and start equal to end holds that one minute.
    for (const Case& c : {Case{480, 720, 480, true}, Case{480, 720, 720, false}, Case{480, 720, 479, false},
                          Case{1200, 480, 1300, true}, Case{1200, 480, 10, true}, Case{1200, 480, 480, false},
                          Case{1200, 480, 700, false}, Case{600, 600, 600, true}, Case{600, 600, 601, false}})
        EXPECT_EQ(ActivityScheduleTable::inWindow(c.start, c.end, c.minute), c.in)
            << c.start << ".." << c.end << " at " << c.minute;

    struct Time {
        std::uint32_t units;
        std::uint16_t minute;
    };
    // A minute lasts 9000 units and the remainder is cut off, so 480 * 9000 + 8999 is still 480. A
    // result of 0 is raised to 1.
    for (const Time& t : {Time{0, 1}, Time{8999, 1}, Time{9000, 1}, Time{18000, 2}, Time{480 * 9000 + 8999, 480},
                          Time{12960000, 1440}})
        EXPECT_EQ(ActivityScheduleTable::scheduleMinute(t.units), t.minute) << t.units;
}

TEST(ActivityScheduleTable, DamagedEntriesAreRefusedAndLeaveNoSchedule)
{
    const std::string oneRecord = record(1, {{StartActivity, 2, 0, 0, 0}, {End, 0, 0, 0, 0}});
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    // A count or size of zero is accepted as an empty schedule. oneRecord has 34 bytes, so a size
    // of 35 overruns the entry and a count of 2 leaves the second record without bytes.
    const Case cases[] = {
        {"no bytes", "", true},
        {"count 0", entryClaiming(0, 34, oneRecord), true},
        {"size 0", entryClaiming(1, 0, oneRecord), true},
        {"header cut short", std::string("\x01\x00\x00", 3), false},
        {"size past the entry", entryClaiming(1, static_cast<std::uint32_t>(oneRecord.size()) + 1, oneRecord), false},
        {"size near 4 GiB", entryClaiming(1, 0xFFFFFFF0u, oneRecord), false},
        {"count past what the size holds", entryClaiming(2, static_cast<std::uint32_t>(oneRecord.size()), oneRecord),
         false},
        {"count near 4 GiB", entryClaiming(0xFFFFFFFFu, static_cast<std::uint32_t>(oneRecord.size()), oneRecord),
         false},
        // The size stops inside the record's instructions, though the bytes go on.
        {"record runs past the size",
         entryClaiming(1, 34, record(1, {{Nop, 0, 0, 0, 0}, {Nop, 0, 0, 0, 0}, {End, 0, 0, 0, 0}})), false},
        {"record without an end in the bytes", entry({record(1, {{Nop, 0, 0, 0, 0}, {Nop, 0, 0, 0, 0}})}), false},
    };
    for (const Case& c : cases) {
        ActivityScheduleTable table;
        // A good schedule is loaded first, so the empty list afterwards shows that neither the old
        // records nor half-read new ones remain.
        ASSERT_TRUE(table.setSchedule(3, bytesOf(smithDay)));
        EXPECT_EQ(table.setSchedule(3, bytesOf(c.bytes)), c.accepted) << c.what;
        EXPECT_TRUE(table.schedule(3).empty()) << c.what;
    }
}

TEST(ActivityScheduleTable, ReadsTheArchiveAndRunsWithoutOneWhenItIsMissing)
{
    testsupport::TempDir folder;
    const std::string path = folder.file("activity.flx");
    {
        // The inner scope destroys the table before the checks below, which is what clears
        // activitySchedules. A missing file still counts as open, with empty schedules.
        ActivityScheduleTable table(path);
        EXPECT_TRUE(table.isOpen());
        EXPECT_EQ(activitySchedules, &table);
        EXPECT_TRUE(table.schedule(7).empty());
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "a missing archive is not created";
    EXPECT_EQ(activitySchedules, nullptr);

    const std::string damaged = entryClaiming(5, 4000, record(1, {{End, 0, 0, 0, 0}}));
    ASSERT_TRUE(testsupport::ArchiveWriter(352).entry(7, smithDay).entry(9, damaged).writeTo(path));
    {
        // The damaged entry reaches the player, naming the file, the entry and the NPC left without.
        std::vector<std::string> reported;
        FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });
        ActivityScheduleTable table(path);
        // The sink refers to the local vector, so it is taken out before a failing ASSERT can
        // leave the scope and destroy that vector.
        FileProblems::setSink(nullptr);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].rfind(path + " is damaged: entry 9 claims 4000 bytes of records but holds ", 0), 0u)
            << reported[0];
        EXPECT_TRUE(reported[0].ends_with("; NPC 9 has no schedule")) << reported[0];
        ASSERT_TRUE(table.isOpen());
        EXPECT_EQ(table.schedule(7).size(), 2u);
        EXPECT_TRUE(table.schedule(9).empty());
        EXPECT_TRUE(table.schedule(8).empty());
        EXPECT_TRUE(table.loadSchedule(7));
        EXPECT_FALSE(table.loadSchedule(9));
    }

    // The temporary stream closes at the end of the statement, so the text is written before the
    // table opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not an archive";
    ActivityScheduleTable refused(path);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(activitySchedules, nullptr);
}
