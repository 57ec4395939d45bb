/*
 * Tests how elapsed milliseconds become game time. GameTick measures the length of a frame and
 * hands on the one measured before it, WorldClock::setFrameTime turns that into the global frame
 * steps, and the clock's run adds the step to a GameTime, which carries into days. The steps, the
 * speed factor and the process table are globals, so the fixtures reset them around each test.
 * Time comes from fake readers that must be in place before a game is made. The save tests write a
 * record, damage or reload it, and compare bytes and state.
 */
#include "shell/GameTime.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessSaveRecord.h"
#include "core/ProcessTable.h"
#include "shell/GameApp.h"
#include "shell/GameTick.h"
#include "shell/WorldClock.h"

#include "tests/support/MemoryFile.h"

namespace gametimetest {

// The clock counts 12960000 units to a day and 540000 to an hour. A frame step adds one unit per
// millisecond, so a game day lasts 3.6 hours of running time.
constexpr std::uint32_t Hour = GameTime::UnitsPerHour;
constexpr std::uint32_t Day = GameTime::UnitsPerDay;
constexpr std::uint32_t TimeStopped = 64;

using testsupport::Bytes;
using testsupport::contentsOf;
using testsupport::File;
using testsupport::fileWith;

// Puts the word together byte by byte, lowest first, so the checks on saved records do not depend
// on the byte order of the machine. The caller must make sure that four bytes are there.
std::uint32_t le32At(const Bytes& bytes, std::size_t offset)
{
    return std::uint32_t{bytes[offset]} | (std::uint32_t{bytes[offset + 1]} << 8) |
           (std::uint32_t{bytes[offset + 2]} << 16) | (std::uint32_t{bytes[offset + 3]} << 24);
}

void putLe32At(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A saved record with one 32-bit word replaced (when the cut keeps it) and cut to length bytes.
struct BadRecord {
    // Names the case in failure messages.
    const char* what;
    std::size_t patchOffset;
    std::uint32_t patchValue;
    std::size_t length;

    Bytes appliedTo(const Bytes& saved) const
    {
        Bytes bytes = saved;
        // The patch goes in before the cut, and the guard compares with the uncut record. A case
        // that only shortens the record therefore patches the version word with 1, the value it
        // already has.
        if (patchOffset + 4 <= bytes.size())
            putLe32At(bytes, patchOffset, patchValue);
        bytes.resize(length);
        return bytes;
    }
};

void resetFrameSteps()
{
    rawFrameStep = cappedFrameStep = frameStep = frameStepB = frameStepC = 0;
    // The rate is fixed point with 16 fraction bits, so 65536 means one frame per second. The
    // smoothing test counts on this start value.
    smoothedFrameRate = 65536;
    gameSpeedFactor = 1;
}

// Hour h, minute m of the day, in clock units.
constexpr std::uint32_t at(std::uint32_t h, std::uint32_t m = 0) { return h * Hour + m * GameTime::UnitsPerMinute; }

// The start hour belongs to the span and the end hour does not: from 9 to 17 holds at 9:00 and
// 16:59 but not at 17:00. A start later than the end runs over midnight, so 22 to 6 holds at 23:00
// and 5:59. Equal hours mean the whole day.
TEST(GameTimeTest, IsHourBetween)
{
    struct Case {
        std::uint32_t from, to, timeOfDay;
        bool expected;
    };
    // Midnight can be stored as 0 or as Day, and the two differ here. Day is hour 24, which lies
    // in 22 to 6 because 24 is past 22, but not in 0 to 6, where it is beyond the end.
    const std::vector<Case> cases = {
        {22, 6, at(23), true},      {22, 6, at(5, 59), true},  {22, 6, at(6), false},
        {22, 6, at(12), false},     {22, 6, at(22), true},     {22, 6, at(21, 59), false},
        {22, 6, 0, true},           {22, 6, Day, true},         // the end of the day counts as hour 24
        {8, 8, at(3), true},        {8, 8, at(8), true},       {8, 8, Day, true},
        {9, 17, at(9), true},       {9, 17, at(16, 59), true}, {9, 17, at(17), false},
        {9, 17, at(8, 59), false},  {0, 6, Day, false},
    };
    for (const Case& c : cases) {
        GameTime time;
        time.timeOfDay = c.timeOfDay;
        EXPECT_EQ(time.isHourBetween(c.from, c.to), c.expected)
            << "from " << c.from << " to " << c.to << " at " << c.timeOfDay;
    }
}

// A sum that lands exactly on Day stays in the old day, and the carry starts one unit later. From
// Day - 1, adding 2 * Day + 1 gives 3 * Day, which is kept as time Day with two days carried. The
// separate day count may be negative.
TEST(GameTimeTest, PlusAndAdvanceCarryWholeDaysAboveTheEndOfTheDay)
{
    struct Case {
        std::uint32_t time;
        std::int32_t day;
        std::uint32_t units;
        std::int32_t days;
        std::uint32_t expectedTime;
        std::int32_t expectedDay;
    };
    // In the last case the sum is 12960000 + 4294967295 = 4307927295, more than 32 bits hold. It
    // equals 332 * 12960000 + 5207295, hence day 332. A sum kept in 32 bits would lose 4294967296
    // units and give a far earlier day.
    const std::vector<Case> cases = {
        {Day - 1, 0, 1, 0, Day, 0},          // exactly the end of the day stays in it
        {Day, 0, 1, 0, 1, 1},
        {0, 0, 0, 0, 0, 0},
        {5, 3, 3 * Day, 0, 5, 6},
        {5, 3, 3 * Day, 2, 5, 8},
        {Day - 1, 0, 2 * Day + 1, 0, Day, 2},
        {at(15), 4, 0, -1, at(15), 3},
        {Day, 0, 0xFFFFFFFFu, 0, 5207295, 332},   // no wrap of the 32-bit sum
    };
    for (const Case& c : cases) {
        GameTime start;
        start.set(c.time, c.day);

        const GameTime sum = start.plus(c.units, c.days);
        EXPECT_EQ(sum.timeOfDay, c.expectedTime) << c.time << " + " << c.units;
        EXPECT_EQ(sum.day, c.expectedDay) << c.time << " + " << c.units;
        // plus leaves its object alone, while advance below changes the object and also returns
        // the new time.
        EXPECT_EQ(start.timeOfDay, c.time);

        GameTime moved = start;
        const GameTime answered = moved.advance(c.units, c.days);
        EXPECT_EQ(moved.timeOfDay, c.expectedTime) << c.time << " + " << c.units;
        EXPECT_EQ(moved.day, c.expectedDay) << c.time << " + " << c.units;
        EXPECT_EQ(answered.timeOfDay, moved.timeOfDay);
        EXPECT_EQ(answered.day, moved.day);

        if (c.days == 0) {
            EXPECT_EQ(start.plus(c.units).timeOfDay, c.expectedTime);
            EXPECT_EQ(start.plus(c.units).day, c.expectedDay);
        }
    }
}

// The clock and the frame steps are global, so both ends of a test clear them. Clocks that a test
// leaves running are ended by killAllProcesses.
class WorldClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        resetFrameSteps();
    }
    void TearDown() override
    {
        killAllProcesses();
        initProcessTable();
        resetFrameSteps();
    }
};

// The constructor enters the clock in worldClock and terminate clears that pointer again. The
// object must not be used after terminate.
TEST_F(WorldClockTest, ConstructionAndTermination)
{
    auto* clock = new WorldClock;
    EXPECT_EQ(worldClock, clock);
    EXPECT_STREQ(clock->getName(), "WorldClock");
    EXPECT_EQ(clock->getProcType(), 0);
    EXPECT_EQ(clock->getRunMask(), 127u);
    EXPECT_EQ(clock->clock.timeOfDay, 0u);
    EXPECT_EQ(clock->clock.day, 0);
    clock->terminate();
    EXPECT_EQ(worldClock, nullptr);
}

// One frame: setFrameTime, then the clock's run, from an injected start time.
TEST_F(WorldClockTest, FrameStepsAndClockAdvance)
{
    // raw is the elapsed time as given, capped is the same after the limit of 1000 ms, and step is
    // what the game really moves by. The limit holds at speed factor 1 and not at 200.
    struct Case {
        const char* what;
        std::uint32_t elapsed;
        std::int32_t speedFactor;
        std::uint32_t globalRunMask;
        std::uint32_t startTime;
        std::int32_t startDay;
        std::uint32_t raw, capped, step;
        std::uint32_t endTime;
        std::int32_t endDay;
    };
    const std::uint32_t all = 0xFFFFFFFFu;
    // With time stopped, raw and capped are still recorded and only the step becomes 0. Over
    // midnight, Day - 500 + 800 is Day + 300, so the clock shows 300 on the next day.
    const std::vector<Case> cases = {
        {"ordinary frame", 50, 1, all, at(15), 0, 50, 50, 50, at(15) + 50, 0},
        {"3 s at speed 1 is capped", 3000, 1, all, at(15), 0, 3000, 1000, 1000, at(15) + 1000, 0},
        {"exactly 1000 ms", 1000, 1, all, 0, 0, 1000, 1000, 1000, 1000, 0},
        {"1001 ms", 1001, 1, all, 0, 0, 1001, 1000, 1000, 1000, 0},
        {"ship speed is not capped", 50 * 200, 200, all, at(15), 0, 10000, 10000, 10000, at(15) + 10000, 0},
        {"time stopped", 3000, 1, TimeStopped, at(15), 2, 3000, 1000, 0, at(15), 2},
        {"other masks run", 50, 1, 63, at(15), 0, 50, 50, 50, at(15) + 50, 0},
        {"to the end of the day", 500, 1, all, Day - 500, 7, 500, 500, 500, Day, 7},
        {"over midnight", 800, 1, all, Day - 500, 7, 800, 800, 800, 300, 8},
        {"from the end of the day", 1, 1, all, Day, 7, 1, 1, 1, 1, 8},
        {"zero", 0, 1, all, at(1), 0, 0, 0, 0, at(1), 0},
    };
    auto* clock = new WorldClock;
    for (const Case& c : cases) {
        gameSpeedFactor = c.speedFactor;
        setGlobalRunMask(c.globalRunMask);
        clock->clock.set(c.startTime, c.startDay);

        // The order matters: setFrameTime sets the step that run then adds. As run is called
        // directly and not by the process table, a stopped clock is the work of the zero step
        // alone.
        WorldClock::setFrameTime(c.elapsed);
        clock->run();

        EXPECT_EQ(rawFrameStep, c.raw) << c.what;
        EXPECT_EQ(cappedFrameStep, c.capped) << c.what;
        EXPECT_EQ(frameStep, c.step) << c.what;
        EXPECT_EQ(frameStepB, c.step) << c.what;
        EXPECT_EQ(frameStepC, c.step) << c.what;
        EXPECT_EQ(clock->clock.timeOfDay, c.endTime) << c.what;
        EXPECT_EQ(clock->clock.day, c.endDay) << c.what;
    }
}

// Each frame moves the rate one eighth of the way to the rate of that frame. Starting at 1, a
// frame of 16 ms is 62.5 frames per second, so the new value is (62.5 + 7) / 8 = 8.6875, stored as
// 569344.
TEST_F(WorldClockTest, SmoothedFrameRateFollowsByOneEighth)
{
    EXPECT_EQ(smoothedFrameRate, 65536u);
    WorldClock::setFrameTime(16);
    EXPECT_EQ(smoothedFrameRate, (65536000u / 16 + 7u * 65536) >> 3);
    const std::uint32_t before = smoothedFrameRate;
    // A frame of 0 ms has no rate, as it would mean dividing by zero, so the old value stays.
    WorldClock::setFrameTime(0);
    EXPECT_EQ(smoothedFrameRate, before);

    // Steady 20 ms frames settle near 50 frames per second.
    for (int i = 0; i < 200; ++i)
        WorldClock::setFrameTime(20);
    EXPECT_NEAR(smoothedFrameRate / 65536.0, 50.0, 0.01);

    // The rate follows the real step, not the capped one.
    const std::uint32_t settled = smoothedFrameRate;
    // 4000 ms count as a quarter of a frame per second. The capped 1000 ms would count as one, and
    // the exact comparison would then fail.
    WorldClock::setFrameTime(4000);
    EXPECT_EQ(smoothedFrameRate, (65536000u / 4000 + 7u * settled) >> 3);
}

class WorldClockSaveTest : public WorldClockTest {
protected:
    // The process's own record comes first and the clock's layer follows it directly.
    static constexpr std::size_t LayerOffset = ProcessSaveRecord::ByteSize;

    // The values differ from one another so that two swapped words would show. The clock is ended
    // before the bytes are returned, which leaves worldClock free for the next one.
    Bytes savedSample()
    {
        auto* clock = new WorldClock;
        clock->clock.set(at(13, 30), 41);
        rawFrameStep = 3000;
        cappedFrameStep = 1000;
        frameStep = 0;
        frameStepB = 77;
        frameStepC = 5;
        File file(std::tmpfile());
        EXPECT_EQ(clock->save(file.get()), 1);
        clock->terminate();
        return contentsOf(file.get());
    }
};

TEST_F(WorldClockSaveTest, RoundTripIsByteExact)
{
    const Bytes saved = savedSample();
    ASSERT_EQ(saved.size(), LayerOffset + 28);
    // The layer is seven words of 32 bits: version, time of day, day, raw step, frame step,
    // frameStepC and the capped step last. The 77 in frameStepB appears nowhere, since that step
    // is not saved.
    const std::uint32_t layer[] = {1, at(13, 30), 41, 3000, 0, 5, 1000};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(le32At(saved, LayerOffset + 4 * i), layer[i]) << "layer word " << i;

    // The steps are cleared so that the right values can only come from the record. The 123 shows
    // that loading leaves frameStepB as it was.
    resetFrameSteps();
    frameStepB = 123;
    auto* loaded = new WorldClock;
    File in = fileWith(saved);
    ASSERT_EQ(loaded->load(in.get()), 1);
    EXPECT_EQ(loaded->clock.timeOfDay, at(13, 30));
    EXPECT_EQ(loaded->clock.day, 41);
    EXPECT_EQ(rawFrameStep, 3000u);
    EXPECT_EQ(cappedFrameStep, 1000u);
    EXPECT_EQ(frameStep, 0u);
    EXPECT_EQ(frameStepC, 5u);
    EXPECT_EQ(frameStepB, 123u);   // not stored

    File again(std::tmpfile());
    ASSERT_EQ(loaded->save(again.get()), 1);
    EXPECT_EQ(contentsOf(again.get()), saved);
}

// A load must check the whole record before it changes anything: after each refusal the clock
// still shows 99 on day 9 and the raw step is still 0.
TEST_F(WorldClockSaveTest, RefusesOtherVersionsAndShortRecords)
{
    const Bytes saved = savedSample();
    const std::vector<BadRecord> cases = {
        {"version 0", LayerOffset, 0, saved.size()},
        {"version 2", LayerOffset, 2, saved.size()},
        {"no layer", LayerOffset, 1, LayerOffset},
        {"layer cut short", LayerOffset, 1, saved.size() - 1},
        {"base record cut short", LayerOffset, 1, LayerOffset - 1},
    };
    for (const BadRecord& c : cases) {
        const Bytes bytes = c.appliedTo(saved);
        resetFrameSteps();
        auto* clock = new WorldClock;
        clock->clock.set(99, 9);
        File in = fileWith(bytes);
        EXPECT_EQ(clock->load(in.get()), 0) << c.what;
        EXPECT_EQ(clock->clock.timeOfDay, 99u) << c.what;
        EXPECT_EQ(clock->clock.day, 9) << c.what;
        EXPECT_EQ(rawFrameStep, 0u) << c.what;
        // These are the cases with a wrong version. Reading has to stop right after the version
        // word, without taking in a layer of unknown shape. In the other cases the file is too
        // short for a fixed position to be expected.
        if (c.patchValue != 1) {
            EXPECT_EQ(std::ftell(in.get()), static_cast<long>(LayerOffset + 4)) << c.what;
        }
        clock->terminate();
    }
}

// Controlled clocks for the game tick.
std::uint32_t fakeMultimediaTime = 0;
// Every read past the stalled ones moves this on by one, so a loop that waits for a change always
// ends.
std::uint32_t fakeTickCount = 0;
int stalledTickReads = 0;   // reads that still see the old tick count
// Tells how often the tick looked at the system count, and so whether it waited at all.
int tickReads = 0;

std::uint32_t readFakeMultimediaTime() { return fakeMultimediaTime; }
std::uint32_t readFakeTickCount()
{
    ++tickReads;
    if (stalledTickReads > 0) {
        --stalledTickReads;
        return fakeTickCount;
    }
    return ++fakeTickCount;
}

// The fake readers are set before any game exists, because a GameTick takes its first stamp when
// it is constructed. lastTickCount starts equal to the fake count, so the first read that is not
// stalled, 501, already counts as a change.
class GameTickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        fakeMultimediaTime = 1000;
        fakeTickCount = 500;
        lastTickCount = 500;
        stalledTickReads = 0;
        tickReads = 0;
        GameTick::setTimeSources(readFakeMultimediaTime, readFakeTickCount);
    }
    void TearDown() override
    {
        if (app_) {
            // The global pointer is cleared before the game is destroyed, so it never points at a
            // dead object.
            gameApp = nullptr;
            app_.reset();
        }
        killAllProcesses();
        initProcessTable();
        GameTick::setTimeSources(nullptr, nullptr);
        lastTickCount = 0;
        resetFrameSteps();
    }

    // A game object without a map: its tick only hands the frame time to the world clock.
    GameTick* startGame()
    {
        app_ = std::make_unique<GameApp>();
        gameApp = app_.get();
        return gameTick;
    }

    // One tick whose frame ends ms after the previous one.
    static void tickAfter(GameTick* tick, std::uint32_t ms)
    {
        fakeMultimediaTime += ms;
        tick->run();
    }

    std::unique_ptr<GameApp> app_;
};

// The stamp of 1000 is the fake time at construction. Until frames are measured, the last frame
// counts as 15 ms and every ring slot holds 66.
TEST_F(GameTickTest, ConstructionState)
{
    GameTick* tick = startGame();
    ASSERT_NE(tick, nullptr);
    EXPECT_STREQ(tick->getName(), "GameTick");
    EXPECT_EQ(tick->getProcType(), 0);
    EXPECT_EQ(tick->getRunMask(), 127u);
    EXPECT_EQ(tick->lastStamp(), 1000u);
    EXPECT_EQ(tick->lastFrameTime(), 15);
    EXPECT_EQ(tick->ringIndex(), 0u);
    for (std::int32_t frameTime : tick->frameTimes())
        EXPECT_EQ(frameTime, 66);
    tick->terminate();
    EXPECT_EQ(gameTick, nullptr);
}

TEST_F(GameTickTest, MeasuresFramesIntoTheRing)
{
    GameTick* tick = startGame();
    tickAfter(tick, 40);
    EXPECT_EQ(tick->lastFrameTime(), 40);
    EXPECT_EQ(tick->lastStamp(), 1040u);
    EXPECT_EQ(tick->frameTimes()[0], 40);
    EXPECT_EQ(tick->ringIndex(), 1u);

    // Together with the first tick this makes 130 frames for 128 slots. Frame i goes to slot i
    // modulo 128, so 128 and 129 overwrite slots 0 and 1, slot 2 still holds its 2, and the next
    // write goes to slot 2.
    for (std::uint32_t i = 1; i < GameTick::FrameTimeCount + 2; ++i)
        tickAfter(tick, i);
    EXPECT_EQ(tick->ringIndex(), 2u);
    EXPECT_EQ(tick->frameTimes()[0], 128);
    EXPECT_EQ(tick->frameTimes()[1], 129);
    EXPECT_EQ(tick->frameTimes()[2], 2);

    tickAfter(tick, 0);   // two ticks within one millisecond
    EXPECT_EQ(tick->lastFrameTime(), 0);
    // This tick hands on the 0 ms measured by the one before and only then measures its own 7. The
    // floor of 1 applies to what is handed on, not to the measured value.
    tickAfter(tick, 7);
    EXPECT_EQ(rawFrameStep, 1u);   // passed on as 1
    EXPECT_EQ(tick->lastFrameTime(), 7);
}

// The tick reads the system count until it differs from lastTickCount. Three reads still give 500
// and the fourth gives 501. The frame length comes from the multimedia time alone, so waiting does
// not change the 10 ms.
TEST_F(GameTickTest, WaitsForTheSystemTickToMove)
{
    GameTick* tick = startGame();
    stalledTickReads = 3;
    tickAfter(tick, 10);
    EXPECT_EQ(tickReads, 4);
    EXPECT_EQ(lastTickCount, 501u);
    EXPECT_EQ(tick->lastFrameTime(), 10);
}

// With gameApp null the tick returns before it waits or measures, so even the count of reads stays
// 0.
TEST_F(GameTickTest, DoesNothingWithoutAGame)
{
    auto* tick = new GameTick;
    tickAfter(tick, 40);
    EXPECT_EQ(tickReads, 0);
    EXPECT_EQ(tick->lastFrameTime(), 15);
    EXPECT_EQ(tick->ringIndex(), 0u);
}

TEST_F(GameTickTest, FrozenSpanIsNotCounted)
{
    GameTick* tick = startGame();
    tickAfter(tick, 40);
    EXPECT_EQ(rawFrameStep, 15u);   // the first tick uses the constructed frame time

    // The main loop restamps the tick in every frozen pass.
    for (int pass = 0; pass < 100; ++pass) {
        fakeMultimediaTime += 50;
        tick->setLastStamp(fakeMultimediaTime);
    }
    tickAfter(tick, 20);
    EXPECT_EQ(rawFrameStep, 40u);
    EXPECT_EQ(tick->lastFrameTime(), 20);
    EXPECT_EQ(tick->frameTimes()[1], 20);
    tickAfter(tick, 5);
    EXPECT_EQ(rawFrameStep, 20u);
    EXPECT_EQ(frameStep, 20u);
}

class GameTickSaveTest : public GameTickTest {
protected:
    static constexpr std::size_t LayerOffset = ProcessSaveRecord::ByteSize;
    // The layer holds the version, the 128 ring slots and four closing words, 532 bytes in all.
    // The closing words are ring index, last stamp, last frame time and the time of saving. One
    // more word, from the game object, ends the record.
    static constexpr std::size_t LayerSize = 4 + 4 * GameTick::FrameTimeCount + 16;
    static constexpr std::size_t GameAppLayerOffset = LayerOffset + LayerSize;
    static constexpr std::size_t IndexOffset = LayerOffset + 4 + 4 * GameTick::FrameTimeCount;

    // Saved at multimedia time 5000, 10 ms after the last tick.
    Bytes savedSample()
    {
        // Three frames fill slots 0 to 2 and leave the index at 3, so the record has both measured
        // slots and untouched ones holding 66.
        GameTick* tick = startGame();
        for (std::uint32_t ms : {30, 45, 60})
            tickAfter(tick, ms);
        fakeMultimediaTime = 5000;
        tick->setLastStamp(4990);
        File file(std::tmpfile());
        EXPECT_EQ(tick->save(file.get()), 1);
        gameApp = nullptr;
        app_.reset();
        return contentsOf(file.get());
    }
};

TEST_F(GameTickSaveTest, RoundTripIsByteExactAndSkipsTheTimeAway)
{
    const Bytes saved = savedSample();
    ASSERT_EQ(saved.size(), GameAppLayerOffset + 4);
    EXPECT_EQ(le32At(saved, GameAppLayerOffset), 0u);
    EXPECT_EQ(le32At(saved, LayerOffset), 1u);
    EXPECT_EQ(le32At(saved, LayerOffset + 4), 30u);
    EXPECT_EQ(le32At(saved, LayerOffset + 12), 60u);
    EXPECT_EQ(le32At(saved, LayerOffset + 16), 66u);
    EXPECT_EQ(le32At(saved, IndexOffset), 3u);
    EXPECT_EQ(le32At(saved, IndexOffset + 4), 4990u);
    EXPECT_EQ(le32At(saved, IndexOffset + 8), 60u);
    EXPECT_EQ(le32At(saved, IndexOffset + 12), 5000u);

    // Loaded at the moment of saving, the record comes back unchanged.
    GameTick* tick = startGame();
    File in = fileWith(saved);
    // Loading sets the stamp to the present less the time between stamp and saving. With the time
    // still at 5000 that is 5000 - 10 = 4990, the saved stamp, so saving again gives the same
    // bytes.
    ASSERT_EQ(tick->load(in.get()), 1);
    File again(std::tmpfile());
    ASSERT_EQ(tick->save(again.get()), 1);
    EXPECT_EQ(contentsOf(again.get()), saved);

    // Loaded a day later, the next frame is the 10 ms before saving plus this one.
    fakeMultimediaTime = 90000000;
    File later = fileWith(saved);
    ASSERT_EQ(tick->load(later.get()), 1);
    EXPECT_EQ(tick->lastStamp(), 90000000u - 10);
    EXPECT_EQ(tick->lastFrameTime(), 60);
    EXPECT_EQ(tick->ringIndex(), 3u);
    // The new frame is 10 + 25 = 35 ms and goes into slot 3. The 60 handed on is the last frame
    // time from the record, so the time away never reaches the game.
    tickAfter(tick, 25);
    EXPECT_EQ(rawFrameStep, 60u);
    EXPECT_EQ(tick->lastFrameTime(), 35);
    EXPECT_EQ(tick->frameTimes()[3], 35);
}

TEST_F(GameTickSaveTest, RefusesOtherVersionsAndBadRecords)
{
    const Bytes saved = savedSample();
    const std::vector<BadRecord> cases = {
        {"version 0", LayerOffset, 0, saved.size()},
        {"version 2", LayerOffset, 2, saved.size()},
        {"ring index outside the ring", IndexOffset, 128, saved.size()},
        {"layer cut short", LayerOffset, 1, GameAppLayerOffset - 1},
        {"no layer", LayerOffset, 1, LayerOffset},
    };
    // One tick serves all cases. A refused load that changed the ring or its index would show at
    // once and in the cases after it.
    GameTick* tick = startGame();
    for (const BadRecord& c : cases) {
        const Bytes bytes = c.appliedTo(saved);
        tick->setLastStamp(1234);
        File in = fileWith(bytes);
        EXPECT_EQ(tick->load(in.get()), 0) << c.what;
        EXPECT_EQ(tick->lastStamp(), 1234u) << c.what;
        EXPECT_EQ(tick->ringIndex(), 0u) << c.what;
        EXPECT_EQ(tick->frameTimes()[0], 66) << c.what;
        // The ring index case also has a value other than 1, so the offset is compared too: only a
        // wrong version stops the reading right after the version word.
        if (c.patchOffset == LayerOffset && c.patchValue != 1) {
            EXPECT_EQ(std::ftell(in.get()), static_cast<long>(LayerOffset + 4)) << c.what;
        }
    }
}

} // namespace gametimetest
