/*
 * Runs the game's entry point from start to exit in temporary folders and checks its exit codes,
 * its start conditions and what it leaves behind. A test first puts a scripted process in the
 * process table; the main loop runs it, and on a chosen run it asks to quit, posts an exit code or
 * copies out the game's state. After the run the test compares the exit code, the number of runs
 * and the globals. Further tests cover the program name check, the trap for escaped errors and the
 * order in which parts are made and destroyed.
 */
#include "shell/GameMain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/BackgroundLoader.h"
#include "core/Process.h"
#include "core/ProcessTable.h"
#include "core/Version.h"
#include "Gumps/Gump.h"
#include "platform/win/InstanceLock.h"
#include "platform/win/MessageQueue.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameSetup.h"
#include <string>
#include <vector>
#include "core/GameState.h"
#include "shell/SaveGameManager.h"
#include "shell/GameTime.h"
#include "shell/WorldClock.h"
#include "scene/WorldView.h"
#include "world/GameMap.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeFileWriter.h"

namespace {

// Read by a quitting thread while the main loop runs the process.
std::atomic<int> testProcessRuns = 0;

// Acts on its n-th run, then keeps running.
class ScriptedProcess : public Process {
public:
    using Action = void (*)();
    // Tests make it with a bare new and keep no pointer: constructing it is enough to enter it in
    // the process table, which then has charge of it.
    ScriptedProcess(int actOnRun, Action action) : actOnRun_(actOnRun), action_(action) { setName("ScriptedProcess"); }
    void run() override
    {
        // The counter is shared by all scripted processes and reset in SetUp. Testing for equality
        // makes the action happen once, however long the process keeps running.
        if (++testProcessRuns == actOnRun_)
            action_();
    }

private:
    int actOnRun_;
    // A plain function pointer, so actions cannot capture; tests that bring values out of the game
    // use statics.
    Action action_;
};

class GameMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the instance lock a folder of its own, so a game running elsewhere on the machine
        // cannot make these starts fail.
        setenv("Q7_TEST_INSTANCE_DIR", runtime_.path().c_str(), 1);
        std::filesystem::create_directories(game_.file("savegame"));
        testsupport::writeStartupData(game_.path());
        const std::string folder = game_.path() + "/";
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
        quitRequested = false;
        testProcessRuns = 0;
        initProcessTable();
    }

    void TearDown() override
    {
        quitRequested = false;
        // A refused start never runs the test's process, which is then still in the table and must
        // not reach the next test.
        killAllProcesses();
        initProcessTable();
    }

    // The program's file name has to hold q7, or the game would not start at all.
    static int runGame() { return gameMain(nullptr, nullptr, "\"/games/q7\"", 1); }

    // Only for runs that really started: after a refused start the test's own process still waits
    // in the table, so the count would not be 0.
    void expectTornDown()
    {
        EXPECT_EQ(gameApp, nullptr);
        EXPECT_EQ(gameSetup, nullptr);
        EXPECT_EQ(loaderA, nullptr);
        EXPECT_EQ(loaderB, nullptr);
        EXPECT_EQ(gameMode, 0);
        EXPECT_EQ(countProcesses(-1), 0);
        EXPECT_FALSE(quitRequested) << "a served quit outlives its game";
        EXPECT_FALSE(win::InstanceLock::isHeld("event-ORVALIS_RUNNING"));
    }

    testsupport::TempDir runtime_;
    testsupport::TempDir game_;
};

TEST_F(GameMainTest, QuitRequestDestroysWindowEndsLoopAndTearsDown)
{
    new ScriptedProcess(3, [] { quitRequested = true; });
    EXPECT_EQ(runGame(), 0);
    // Exactly three: the loop must not give processes a fourth run after the request.
    EXPECT_EQ(testProcessRuns, 3);
    expectTornDown();
}

TEST_F(GameMainTest, PostedQuitCodeBecomesExitCode)
{
    // A posted quit carries its own exit code, while quitRequested ends the game with 0.
    new ScriptedProcess(1, [] { win::postQuitMessage(3); });
    EXPECT_EQ(runGame(), 3);
    expectTornDown();
}

TEST_F(GameMainTest, SecondCopyIsRefusedByTheNamedEvent)
{
    // Holds the event until the test ends, playing the part of a game already running.
    win::InstanceLock otherCopy;
    ASSERT_TRUE(otherCopy.acquire("event-ORVALIS_RUNNING"));
    // Should the start wrongly be allowed, this ends the game at once, so the test fails instead
    // of hanging.
    new ScriptedProcess(1, [] { quitRequested = true; });
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(testProcessRuns, 0);
    EXPECT_EQ(gameSetup, nullptr);
    EXPECT_EQ(loaderA, nullptr);
}

TEST_F(GameMainTest, ALockFolderThatCannotBeUsedRefusesToStart)
{
    const std::string folder = game_.file("locks");
    // A plain file where the folder should be makes the lock unusable. Unlike a second copy, which
    // leaves quietly with 0, this must give the failure code and name the folder.
    testsupport::writeWholeFile(folder, "not a folder");
    setenv("Q7_TEST_INSTANCE_DIR", folder.c_str(), 1);
    new ScriptedProcess(1, [] { quitRequested = true; });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runGame(), startupFailedExitCode);
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("The game cannot make sure that it runs only once: its lock folder " + folder + " is not a folder."),
              std::string::npos) << text;
    EXPECT_EQ(testProcessRuns, 0);
    EXPECT_EQ(gameSetup, nullptr);
}

TEST_F(GameMainTest, ANewGameStartsWhereTheDefaultHeaderSays)
{
    SaveGameHeader header;
    // A value the default header does not hold, so the check for 14 proves that readHeader wrote
    // the field.
    header.startMap = -5;
    EXPECT_EQ(SaveGameManager::readHeader(-1, header), 0);
    EXPECT_EQ(header.startMap, 14);
    EXPECT_EQ(header.avatarPosition[0], 6155.0f);
    EXPECT_EQ(header.avatarPosition[1], 10125.0f);
    EXPECT_EQ(header.avatarPosition[2], 1942.0f);
    EXPECT_EQ(header.orientation[0], 1.0f);
    EXPECT_EQ(header.orientation[1] + header.orientation[2] + header.orientation[3], 0.0f);
    EXPECT_EQ(header.timeOfDay, 3'240'000u);
    EXPECT_EQ(header.day, 0);

    // The setting StartTimeOfDay does not outlast the header: the game starts at its 06:00, day 0.
    gameSettings.startTimeOfDay.value = 1500;
    // Copied out during the run, because gameApp is gone once runGame returns. The -1 values show
    // up if the process never ran.
    static int startedOn = -1;
    static float targetX = 0.0f, targetY = 0.0f;
    static std::uint32_t startedAt = 0;
    static std::int32_t startDay = -1;
    new ScriptedProcess(1, [] {
        startedOn = gameApp->currentMap->number;
        targetX = gameApp->worldView->target().x;
        targetY = gameApp->worldView->target().y;
        startedAt = worldClock->clock.timeOfDay;
        startDay = worldClock->clock.day;
        quitRequested = true;
    });
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(startedOn, 14);
    EXPECT_EQ(targetX, 6155.0f);
    EXPECT_EQ(targetY, 10125.0f);
    // The first frame may have moved the clock on a little, never to the next hour.
    EXPECT_GE(startedAt, 3'240'000u);
    EXPECT_LT(startedAt, 3'240'000u + GameTime::UnitsPerHour);
    EXPECT_EQ(startDay, 0);
}

TEST_F(GameMainTest, GrabbedInputFreezesTheWorld)
{
    static Gump* modal = nullptr;
    // The gump is made inside the running game. Once it grabs the input the process gets no more
    // runs and cannot quit the game itself, hence the separate thread.
    new ScriptedProcess(1, [] {
        modal = new Gump;
        modal->grabInput();
    });
    // Quits a while after the grab, however long start-up took.
    std::thread quitter([] {
        // The limit lets the thread go on to post its quit even if the process never runs, so
        // neither the game nor the join waits for ever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (testProcessRuns == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Time for many frames, in which a world that was not frozen would push the run count past
        // 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        win::postQuitMessage(5);
    });
    EXPECT_EQ(runGame(), 5);
    quitter.join();
    EXPECT_EQ(testProcessRuns, 1);
    delete modal;
    modal = nullptr;
    expectTornDown();
}

TEST_F(GameMainTest, NewGameClearsSavegameButKeepsNumberedSaves)
{
    // The contents mean nothing, so what is cleared can depend only on the names.
    for (const char* name : {"start.dat", "processes.dat", "diary.txt", "nonfixed.0", "nonfixed.255", "q7game1.sav"})
        testsupport::writeWholeFile(game_.file(std::string("savegame/") + name), "x");
    new ScriptedProcess(1, [] { quitRequested = true; });
    EXPECT_EQ(runGame(), 0);
    for (const char* name : {"start.dat", "processes.dat", "diary.txt", "nonfixed.0", "nonfixed.255"})
        EXPECT_FALSE(std::filesystem::exists(game_.file(std::string("savegame/") + name))) << name;
    EXPECT_TRUE(std::filesystem::exists(game_.file("savegame/q7game1.sav")));
}

// Only the part after the last slash or backslash counts, in either case: "/q7/game" fails because
// just its folder matches. Arguments after the closing quote do not disturb the match.
TEST(ProgramName, OnlyFileNamesHoldingQ7StartTheGame)
{
    const struct {
        const char* commandLine;
        bool starts;
    } cases[] = {
        {"\"/usr/games/q7\"", true},
        {"\"/usr/games/Q7.exe\" -window", true},
        {"\"/home/a/myq7game\"", true},
        {"\"C:\\Games\\MyQ7Game.EXE\"", true},
        {"/opt/q7", true},
        {"\"/usr/games/game\"", false},
        {"\"/q7/game\"", false},
        {"\"/usr/games/q 7\"", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programNameStartsGame(c.commandLine), c.starts) << c.commandLine;
}

int throwingBody(void*)
{
    throw std::runtime_error("escaped");
}

TEST(TrapErrors, EscapedErrorShowsCrashBoxAndExitsMinusOne)
{
    // The crash box shows the version text, so it has to be composed first.
    composeVersionText();
    // The exit happens in a child process, leaving the test run alive. An exit status keeps eight
    // bits, so -1 is seen as 255.
    EXPECT_EXIT(runTrapped(throwingBody, nullptr, true, false), ::testing::ExitedWithCode(255),
                "Tavorin v1\\.19f: Tavorin has crashed\\.");
}

// An error is trapped only with the third argument true and the fourth false; the other two
// combinations tried here let it through to the caller.
TEST(TrapErrors, ShowErrorsPassesTheErrorOn)
{
    EXPECT_THROW(runTrapped(throwingBody, nullptr, true, true), std::runtime_error);
    EXPECT_THROW(runTrapped(throwingBody, nullptr, false, false), std::runtime_error);
}

} // namespace

namespace {

// Kept outside the test because the observer is a plain function with no context of its own.
std::vector<std::string> startSteps;
std::vector<std::string> endSteps;

void recordProgramStep(const char* name, bool created)
{
    (created ? startSteps : endSteps).emplace_back(name);
}

// Positions of the names in steps, in the order given; -1 for a name that is missing.
std::vector<long> positionsOf(const std::vector<std::string>& steps, std::initializer_list<const char*> names)
{
    std::vector<long> at;
    for (const char* name : names) {
        // Takes the first occurrence: steps a, b, c asked for c, x, a give 2, -1, 0.
        const auto found = std::find(steps.begin(), steps.end(), name);
        at.push_back(found == steps.end() ? -1 : found - steps.begin());
    }
    return at;
}

TEST_F(GameMainTest, StartUpAndShutDownRunInTheirFixedOrders)
{
    startSteps.clear();
    endSteps.clear();
    // The observer outlives a single game, so the previous one is put back after the run.
    const auto previous = GameSetup::setManagerObserver(recordProgramStep);
    new ScriptedProcess(2, [] { quitRequested = true; });
    EXPECT_EQ(runGame(), 0);
    GameSetup::setManagerObserver(previous);

    const auto starts = positionsOf(startSteps, {"loader A", "loader B", "framework", "game set-up", "BitmapManager",
                                                 "map table", "ViewState", "GameTick", "WorldView", "CameraController",
                                                 "ScreenPicker", "MousePointer", "game object"});
    // Other steps may lie between the named ones. The two conditions together also prove that no
    // name is missing: a -1 in first place fails the second, and a -1 later, as in 0, -1, 2,
    // breaks the sorting.
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()) && starts.front() >= 0) << ::testing::PrintToString(starts);
    // The outer parts end in the reverse of the order in which they were made.
    const auto ends = positionsOf(endSteps, {"game object", "game set-up", "framework", "loader B", "loader A"});
    EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()) && ends.front() >= 0) << ::testing::PrintToString(ends);
    expectTornDown();
}

} // namespace
