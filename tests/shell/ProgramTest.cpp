// The game program started as separate processes: its name test, its single-instance guards and its
// settings file.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TypeFileWriter.h"

namespace {

using namespace std::chrono_literals;

using Program = testsupport::ChildProcess;

// How long a step may take before the test gives up on it: a sanitized program starting on a machine
// whose cores are all busy takes minutes. Each wait ends as soon as its state holds.
constexpr std::chrono::milliseconds patience = 10min;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both this test and the programs it starts use the same private lock folder.
        setenv("Q7_TEST_INSTANCE_DIR", runtime_.path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("Q7_HEADLESS", "1", 1);
        // The programs' logs show when they run.
        const char* log = std::getenv("Q7_LOG");
        savedLog_ = log ? std::optional<std::string>(log) : std::nullopt;
        setenv("Q7_LOG", "1", 1);
        testsupport::writeStartupData(game_.path());
    }

    void TearDown() override
    {
        if (savedLog_)
            setenv("Q7_LOG", savedLog_->c_str(), 1);
        else
            unsetenv("Q7_LOG");
    }

    std::string install(const std::string& name)
    {
        const std::string path = game_.file(name);
        testsupport::placeProgram(Q7_BINARY, path);
        return path;
    }

    // A started program is running once its log says the world around the start is loaded: by then
    // it holds its single-instance lock for good, has written its settings and takes quit requests.
    // (A lock seen held is no such sign: the start-up check takes it for an instant too, however long
    // a busy machine makes that instant.)
    static bool waitUntilRunning(const std::string& stderrPath)
    {
        return testsupport::waitForText(stderrPath, "Fast area holds", patience);
    }

    int countKeys() const
    {
        const std::string text = testsupport::readWholeFile(game_.file("options.ini"));
        int keys = 0;
        for (std::size_t at = text.find('='); at != std::string::npos; at = text.find('=', at + 1))
            ++keys;
        return keys;
    }

    testsupport::TempDir runtime_;
    testsupport::TempDir game_;
    std::optional<std::string> savedLog_;
};

TEST_F(ProgramTest, NameWithoutQ7DoesNotStart)
{
    Program game(install("sorngame"), game_.file("stderr.txt"));
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.waitForExit(patience), 255);
}

TEST_F(ProgramTest, SecondCopyIsRefusedAndFirstKeepsRunning)
{
    const std::string binary = install("q7");
    Program first(binary, game_.file("first.txt"));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitUntilRunning(game_.file("first.txt"))) << testsupport::readWholeFile(game_.file("first.txt"));

    Program second(binary, game_.file("second.txt"));
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitForExit(patience), 0);
    EXPECT_NE(testsupport::readWholeFile(game_.file("second.txt")).find("An instance of Sorn is already running."),
              std::string::npos);

    EXPECT_EQ(first.waitForExit(200ms), Program::stillRunning) << "the first copy must keep running";
    first.terminate();
    EXPECT_EQ(first.waitForExit(patience), 0) << testsupport::readWholeFile(game_.file("first.txt"));
}

TEST_F(ProgramTest, FirstStartWritesEveryVisibleKeyAndLaterStartsKeepEdits)
{
    const std::string binary = install("q7");
    // Starts the program, lets it run and asks it to quit; each start logs to a file of its own.
    const auto runOnce = [&](const std::string& logName) {
        const std::string log = game_.file(logName);
        Program game(binary, log);
        ASSERT_TRUE(waitUntilRunning(log)) << testsupport::readWholeFile(log);
        game.terminate();
        ASSERT_EQ(game.waitForExit(patience), 0) << testsupport::readWholeFile(log);
    };
    ASSERT_NO_FATAL_FAILURE(runOnce("first-start.txt"));
    EXPECT_EQ(countKeys(), 86);

    std::string options = testsupport::readWholeFile(game_.file("options.ini"));
    const std::size_t at = options.find("MasterVolume=100");
    ASSERT_NE(at, std::string::npos);
    options.replace(at, 16, "MasterVolume=42");
    testsupport::writeWholeFile(game_.file("options.ini"), options);
    ASSERT_NO_FATAL_FAILURE(runOnce("later-start.txt"));
    options = testsupport::readWholeFile(game_.file("options.ini"));
    EXPECT_NE(options.find("MasterVolume=42"), std::string::npos);
    EXPECT_EQ(countKeys(), 86);
}

} // namespace
