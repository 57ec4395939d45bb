// Start-up on damaged data folders: each failure names the file and what is wrong with it on
// standard error, the game does not start, and nothing blocks on a FIFO or device in a file's place.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GameRunner.h"
#include "tests/support/PoolFileWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TypeFileWriter.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Builds a complete data folder in a temporary directory, spoils part of it and starts the game on
// it, then looks for the fault in what went to standard error. The fixture makes the folder,
// points the game's settings at it and resets the process table around a test. Most tests run
// start-up inside the test process through runGame or runGameFrames; the last one starts the real
// program as a child, because only that shows the exit status the system sees.
std::string file(const std::string& game, const char* name)
{
    return game + "/" + name;
}

void replaceByFifo(const std::string& game, const char* name)
{
    // mkfifo fails on a path that exists, so whatever stands there has to go first. A FIFO without
    // a writer blocks a plain open for reading, so start-up must look at the kind of file before
    // it opens it.
    fs::remove_all(file(game, name));
    ASSERT_EQ(mkfifo(file(game, name).c_str(), 0600), 0);
}

class StartupFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("Q7_TEST_INSTANCE_DIR", runtime_.path().c_str(), 1);
        fs::create_directories(game_.file("savegame"));
        testsupport::writeStartupData(game_.path());
        const std::string folder = game_.path() + "/";
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
        initProcessTable();
    }

    void TearDown() override
    {
        // The processes must be killed while the table still lists them; the fresh table then
        // keeps a run's leftovers from the next test.
        killAllProcesses();
        initProcessTable();
    }

    // Runs start-up on the folder; answers the exit code and what went to standard error.
    static int runGame(std::string& text)
    {
        ::testing::internal::CaptureStderr();
        const int code = gameMain(nullptr, nullptr, "\"/games/q7\"", 1);
        text = ::testing::internal::GetCapturedStderr();
        return code;
    }

    testsupport::TempDir runtime_;
    testsupport::TempDir game_;
};

TEST_F(StartupFailureTest, EachDamageNamesTheFileAndWhatIsWrong)
{
    // A row's wrong text is searched for only after its file's path, so the two must stand in that
    // order in the message.
    const struct {
        const char* what;
        std::function<void(const std::string& game)> damage;
        const char* file;
        const char* wrong;
    } cases[] = {
        {"no static folder", [](const std::string& g) { fs::remove_all(file(g, "static")); }, "static/types.dat", "is missing"},
        {"static is a file", [](const std::string& g) {
             fs::remove_all(file(g, "static"));
             testsupport::writeWholeFile(file(g, "static"), "x");
         }, "static/bitmapsh.flx", "static is not a folder"},
        {"types.dat missing", [](const std::string& g) { fs::remove(file(g, "static/types.dat")); }, "static/types.dat", "is missing"},
        {"types.dat cut in its header", [](const std::string& g) { testsupport::writeWholeFile(file(g, "static/types.dat"), "abc"); },
         "static/types.dat", "is shorter than its header"},
        {"types.dat counts more than it holds", [](const std::string& g) {
             // Cuts the file to 1608 bytes but leaves its beginning as written, so it still counts
             // 512 types, as the expected message says.
             fs::resize_file(file(g, "static/types.dat"), 8 + 16 * 100);
         }, "static/types.dat", "is too short for its 512 types"},
        {"types.dat a folder", [](const std::string& g) {
             fs::remove(file(g, "static/types.dat"));
             fs::create_directory(file(g, "static/types.dat"));
         }, "static/types.dat", "is a folder, not a file"},
        {"types.dat a FIFO", [](const std::string& g) { replaceByFifo(g, "static/types.dat"); }, "static/types.dat", "is not a regular file"},
        {"types.dat a device", [](const std::string& g) {
             fs::remove(file(g, "static/types.dat"));
             // The link leads to a device that yields zeros without end: a reader that waited for
             // the end of the file would never return.
             fs::create_symlink("/dev/zero", file(g, "static/types.dat"));
         }, "static/types.dat", "is not a regular file"},
        {"terrain.14 missing", [](const std::string& g) { fs::remove(file(g, "static/terrain.14")); }, "static/terrain.14", "is missing"},
        {"terrain.14 damaged", [](const std::string& g) { testsupport::writeWholeFile(file(g, "static/terrain.14"), std::string(64, '\x7f')); },
         "static/terrain.14", "is damaged"},
        {"terrain.14 a FIFO", [](const std::string& g) { replaceByFifo(g, "static/terrain.14"); }, "static/terrain.14", "is not a regular file"},
        {"sappear.flx damaged", [](const std::string& g) { testsupport::writeWholeFile(file(g, "static/sappear.flx"), "x"); },
         "static/sappear.flx", "is damaged: header shorter than 128 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may have left a file, a FIFO or a link here, so the whole folder is rebuilt.
        // remove_all deletes a link itself, not its target.
        fs::remove_all(game_.file("static"));
        testsupport::writeStartupData(game_.path());
        c.damage(game_.path());
        std::string text;
        EXPECT_EQ(runGame(text), startupFailedExitCode);
        EXPECT_NE(text.find("Tavorin:Orvalis Error!: "), std::string::npos) << text;
        const std::size_t at = text.find(game_.file(c.file));
        // Ends the whole test, not just this case, since the search below needs a valid starting
        // position.
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_NE(text.find(c.wrong, at), std::string::npos) << text;
    }
}

// Files read with the start map that cannot be used leave the game running without them; start-up
// over, it names each with what is wrong.
TEST_F(StartupFailureTest, TheGameStartsWithoutTheStartMapsDamagedFilesAndNamesThem)
{
    fs::create_directories(game_.file("RUNTIME"));
    ASSERT_TRUE(testsupport::PoolFileWriter().write(game_.file("RUNTIME"), 14));
    // The text is 21 bytes long, which is why the texture archive is reported as shorter than its
    // 128-byte header.
    for (const char* name : {"static/fixed.14", "static/texture8.14"})
        testsupport::writeWholeFile(game_.file(name), "not what it should be");
    ::testing::internal::CaptureStderr();
    testsupport::runGameFrames([](int) { return false; }, 1);
    const std::string text = ::testing::internal::GetCapturedStderr();
    for (const char* line : {"static/fixed.14 is damaged", "static/texture8.14 is damaged: header shorter than 128 bytes"})
        EXPECT_NE(text.find("Tavorin:Orvalis Error!: " + game_.file(line)), std::string::npos) << text;
}

TEST_F(StartupFailureTest, ReadOnlyInstallWithoutBitmapArchivesSaysSo)
{
    // Permission bits do not hold root back, so the folder would stay writable and the expected
    // failure would not come.
    if (geteuid() == 0)
        GTEST_SKIP() << "a privileged user can write into a read-only folder";
    for (const char* name : {"bitmapsh.flx", "bitmap16.flx", "bitmapC.flx"})
        fs::remove(game_.file(std::string("static/") + name));
    // Comes after the removals, which need write permission on the folder. Mode 0555 still lets
    // the other files in it be found and read.
    chmod(game_.file("static").c_str(), 0555);
    std::string text;
    EXPECT_EQ(runGame(text), startupFailedExitCode);
    // Restored before the text is checked. The check above is an EXPECT, which carries on after a
    // failure, so this line is still reached.
    chmod(game_.file("static").c_str(), 0755);
    EXPECT_NE(text.find(game_.file("static/bitmapsh.flx") + " is missing and cannot be made: the folder"),
              std::string::npos) << text;
    EXPECT_NE(text.find("cannot be written to"), std::string::npos) << text;
}

TEST_F(StartupFailureTest, TheProgramExitsWithMinusOneAndTellsWhy)
{
    // The child inherits the environment, so both variables must be set before it starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("Q7_HEADLESS", "1", 1);
    const std::string binary = game_.file("q7");
    testsupport::placeProgram(Q7_BINARY, binary);
    fs::remove(game_.file("static/types.dat"));
    testsupport::ChildProcess game(binary, game_.file("stderr.txt"));
    ASSERT_TRUE(game.started());
    // An exit status keeps only the low eight bits, so -1 arrives as 255. Waiting for the exit
    // also means the error file is complete when it is read.
    EXPECT_EQ(game.waitForExit(60s), 255);
    const std::string text = testsupport::readWholeFile(game_.file("stderr.txt"));
    EXPECT_NE(text.find("Tavorin:Orvalis Error!: " + game_.file("static/types.dat") + " is missing"), std::string::npos)
        << text;
}

} // namespace
