/*
 * Checks the text a crash box shows, the version string in its caption, and the log functions
 * beside it. The fixture composes the version text first, each test installs hooks that stand for
 * the game, and show captures what crashBox writes to standard error. The hook functions share
 * their data with the tests through file-level variables, which must be set before the box is
 * shown. The log tests use a replaceable sink and a temporary file instead.
 */
#include "core/CrashBox.h"
#include "core/Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

int released = 0;
int mapGiven = -1;
float posGiven[3] = {};

void countRelease()
{
    ++released;
}

bool noGame(int*, float*)
{
    return false;
}

bool playing(int* map, float pos[3])
{
    *map = mapGiven;
    for (int i = 0; i < 3; ++i)
        pos[i] = posGiven[i];
    return true;
}

class CrashBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        composeVersionText();
        released = 0;
    }
    // The hooks outlast a test, so they are emptied here to keep one test's callbacks out of the
    // next.
    void TearDown() override { setCrashReportHooks({}); }

    // Shows the box and answers what it wrote on standard error (headless).
    static std::string show()
    {
        ::testing::internal::CaptureStderr();
        // The capture must be running before the box is written, and reading it back also ends it,
        // so each call stands alone.
        crashBox();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(CrashBoxTest, VersionTextIsComposedFromOneAndNineteen)
{
    EXPECT_STREQ(getVersionString(), "1.19f");
    // Compares addresses: the function hands out versionText itself, not a copy.
    EXPECT_EQ(getVersionString(), versionText);
}

TEST_F(CrashBoxTest, WithoutAGameObjectTheBoxSaysTheProgramCrashed)
{
    // No hooks at all and a hook answering false must lead to the same plain text.
    for (const CrashReportHooks& hooks : {CrashReportHooks{}, CrashReportHooks{nullptr, noGame}}) {
        setCrashReportHooks(hooks);
        const std::string shown = show();
        EXPECT_STREQ(crashBoxText(), "Tavorin has crashed.");
        EXPECT_STREQ(crashBoxCaption(), "Tavorin v1.19f");
        EXPECT_NE(shown.find("Tavorin v1.19f"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Tavorin has crashed."), std::string::npos) << shown;
    }
}

TEST_F(CrashBoxTest, WhilePlayingTheBoxNamesTheMapAndTruncatedPosition)
{
    // Coordinates are cut toward zero, so -200.2 gives -200, not -201, and -0.9 gives 0 without a
    // sign. 5e20 is beyond an int and is held at 2147483647. Map -1 gives the plain text even
    // though the hook answers true.
    const struct {
        int map;
        float pos[3];
        const char* text;
    } cases[] = {
        {12, {1000.7f, -200.2f, 30.9f}, "Game Crash at Map:12 Coord:1000,-200,30"},
        {0, {-0.9f, 0.0f, 5e20f}, "Game Crash at Map:0 Coord:0,0,2147483647"},
        {-1, {1.0f, 2.0f, 3.0f}, "Tavorin has crashed."},   // an avatar without an NPC record
    };
    setCrashReportHooks({countRelease, playing});
    for (const auto& c : cases) {
        mapGiven = c.map;
        for (int i = 0; i < 3; ++i)
            posGiven[i] = c.pos[i];
        const std::string shown = show();
        EXPECT_STREQ(crashBoxText(), c.text);
        EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
    }
    EXPECT_EQ(released, 3) << "the world view is released before every box";
}

TEST_F(CrashBoxTest, FormatTypeName)
{
    char buffer[TypeNameSize];
    formatTypeName(417, buffer);
    EXPECT_STREQ(buffer, "Type 417");
    // Written as a subtraction because 2147483648 does not fit an int before the minus applies.
    // This gives the longest name, 16 characters plus the terminator.
    formatTypeName(-2147483647 - 1, buffer);
    EXPECT_STREQ(buffer, "Type -2147483648");
}

TEST(LogMessageTest, FormatsOnlyForAnAttachedSink)
{
    std::vector<std::string> lines;
    // The sink refers to the local vector, so it must be detached before the test ends. The
    // earlier sink is put back ahead of the ASSERT, which would leave the test at once on failure.
    const LogSink previous = setLogSink([&lines](const char* text) { lines.emplace_back(text); });
    logMessage("Error loading %s", "terrain.7");
    logMessage("%d of %d", 3, 22);
    setLogSink(nullptr);
    logMessage("unseen %s", "text");
    setLogSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Error loading terrain.7");
    EXPECT_EQ(lines[1], "3 of 22");
}

// Lines written from several threads at once each stay whole: a line and its added line end go
// out together, so that a script waiting for one finds it at the start of a line.
TEST(LogMessageTest, LinesFromSeveralThreadsStayWhole)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    constexpr int Threads = 6;
    constexpr int Lines = 3000;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t)
        writers.emplace_back([stream, t] {
            const std::string text = "thread " + std::to_string(t) + " says its line";
            // Odd rounds bring their own line end and even rounds have it added, yet both must
            // come out as the same line.
            for (int n = 0; n < Lines; ++n)
                writeLogLine(stream, n % 2 ? (text + "\n").c_str() : text.c_str());
        });
    // All writers must finish before the stream is rewound and read.
    for (std::thread& writer : writers)
        writer.join();
    std::rewind(stream);
    // A broken or mixed line would show up as an extra distinct text, so exactly 6 may remain, and
    // the count of 18000 catches lost or additional lines.
    std::set<std::string> seen;
    int count = 0;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, stream)) {
        seen.insert(buffer);
        ++count;
    }
    std::fclose(stream);
    EXPECT_EQ(count, Threads * Lines);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(Threads)) << *seen.begin();
}

} // namespace
