// The game program started as separate processes: its name test, its single-instance guards and its
// settings file.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>


#include <gtest/gtest.h>

#include "platform/win/InstanceLock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TypeFileWriter.h"

namespace {

using namespace std::chrono_literals;

using Program = testsupport::ChildProcess;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both this test and the programs it starts use the same private lock folder.
        setenv("Q7_TEST_INSTANCE_DIR", runtime_.path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("Q7_HEADLESS", "1", 1);
        testsupport::writeStartupData(game_.path());
    }

    std::string install(const std::string& name)
    {
        const std::string path = game_.file(name);
        testsupport::placeProgram(Q7_BINARY, path);
        return path;
    }

    // The program's own start-up check takes the lock for an instant too; only a lock held at two
    // probes apart belongs to a running program.
    static bool waitUntilRunning(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        bool heldBefore = false;
        while (std::chrono::steady_clock::now() < deadline) {
            const bool held = win::InstanceLock::isHeld("class-KRVBasicClass");
            if (held && heldBefore)
                return true;
            heldBefore = held;
            std::this_thread::sleep_for(50ms);
        }
        return false;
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
};

TEST_F(ProgramTest, NameWithoutQ7DoesNotStart)
{
    Program game(install("sorngame"), game_.file("stderr.txt"));
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.waitForExit(60s), 255);
}

TEST_F(ProgramTest, SecondCopyIsRefusedAndFirstKeepsRunning)
{
    const std::string binary = install("q7");
    Program first(binary, game_.file("first.txt"));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitUntilRunning(60s));

    Program second(binary, game_.file("second.txt"));
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitForExit(60s), 0);
    EXPECT_NE(testsupport::readWholeFile(game_.file("second.txt")).find("An instance of Sorn is already running."),
              std::string::npos);

    EXPECT_EQ(first.waitForExit(200ms), Program::stillRunning) << "the first copy must keep running";
    first.terminate();
    EXPECT_EQ(first.waitForExit(60s), 0) << testsupport::readWholeFile(game_.file("first.txt"));
}

TEST_F(ProgramTest, FirstStartWritesEveryVisibleKeyAndLaterStartsKeepEdits)
{
    const std::string binary = install("q7");
    {
        Program game(binary, game_.file("stderr.txt"));
        ASSERT_TRUE(waitUntilRunning(60s));
        game.terminate();
        ASSERT_EQ(game.waitForExit(60s), 0) << testsupport::readWholeFile(game_.file("stderr.txt"));
    }
    EXPECT_EQ(countKeys(), 86);

    std::string options = testsupport::readWholeFile(game_.file("options.ini"));
    const std::size_t at = options.find("MasterVolume=100");
    ASSERT_NE(at, std::string::npos);
    options.replace(at, 16, "MasterVolume=42");
    testsupport::writeWholeFile(game_.file("options.ini"), options);
    {
        Program game(binary, game_.file("stderr.txt"));
        ASSERT_TRUE(waitUntilRunning(60s));
        game.terminate();
        ASSERT_EQ(game.waitForExit(60s), 0);
    }
    options = testsupport::readWholeFile(game_.file("options.ini"));
    EXPECT_NE(options.find("MasterVolume=42"), std::string::npos);
    EXPECT_EQ(countKeys(), 86);
}

} // namespace
