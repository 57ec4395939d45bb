// Fatal signals inside the TrapErrors guard, in a separate process: the crash report on standard
// error and the exit code -1, or the signal's own end when ShowErrors passes it on.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace std::chrono_literals;

class CrashSignalTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        unsetenv("Q7_PROBE_FAULT");
        unsetenv("Q7_PROBE_MAP");
        unsetenv("Q7_PROBE_SHOW_ERRORS");
    }

    // Runs the probe with the fault; answers its exit code, its standard error in text.
    int run(const char* fault, std::string& text)
    {
        setenv("Q7_PROBE_FAULT", fault, 1);
        const std::string log = folder_.file("stderr.txt");
        testsupport::ChildProcess probe(CRASH_PROBE_BINARY, log);
        EXPECT_TRUE(probe.started());
        const int code = probe.waitForExit(60s);
        text = testsupport::readWholeFile(log);
        return code;
    }

    testsupport::TempDir folder_;
};

TEST_F(CrashSignalTest, EachFatalSignalEndsInTheCrashTextAndMinusOne)
{
    for (const char* fault : {"SEGV", "BUS", "ABRT", "FPE", "STACK"}) {
        std::string text;
        EXPECT_EQ(run(fault, text), 255) << fault << ": " << text;
        EXPECT_NE(text.find("Tavorin v1.19f: Tavorin has crashed.\n"), std::string::npos) << fault << ": " << text;
    }
}

TEST_F(CrashSignalTest, TheReportNamesTheNotedMapAndPosition)
{
    setenv("Q7_PROBE_MAP", "14", 1);
    std::string text;
    EXPECT_EQ(run("SEGV", text), 255);
    EXPECT_NE(text.find("Tavorin v1.19f: Game Crash at Map:14 Coord:6155,-10125,1942\n"), std::string::npos) << text;
}

TEST_F(CrashSignalTest, ShowErrorsLetsTheSignalTakeItsCourseAfterTheReport)
{
    setenv("Q7_PROBE_SHOW_ERRORS", "1", 1);
    std::string text;
    EXPECT_EQ(run("FPE", text), 128 + SIGFPE) << text;
    EXPECT_NE(text.find("Tavorin has crashed."), std::string::npos) << text;
}

} // namespace
