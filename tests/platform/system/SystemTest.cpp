/*
 * Compares the command line, the current folder, the per-thread error value and the millisecond
 * clock with what the process itself or a second thread observes.
 */
#include "platform/win/System.h"

#include "platform/win/Time.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

TEST(CommandLine, QuotesTheProgramPathAndArgumentsWithBlanks)
{
    char program[] = "ignored";
    char plain[] = "-window";
    char blanks[] = "my save.sav";
    char empty[] = "";
    char quote[] = "a\"b\\";
    char* argv[] = {program, plain, blanks, empty, quote, nullptr};
    win::setCommandLine(5, argv);
    const std::string module = win::getModuleFileName();
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(module.front(), '/');
    EXPECT_EQ(std::string(win::getCommandLine()), "\"" + module + "\" -window \"my save.sav\" \"\" \"a\\\"b\\\\\"");
}

TEST(CurrentDirectory, IsTheProcessFolder)
{
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(win::getCurrentDirectory(), buffer);
}

TEST(LastError, IsPerThread)
{
    win::setLastError(win::ERROR_ACCESS_DENIED);
    win::DWORD other = 1;
    // The new thread must start with success despite the error set here, and its own error must
    // not reach this thread.
    std::thread([&] { other = win::getLastError(); win::setLastError(win::ERROR_FILE_NOT_FOUND); }).join();
    EXPECT_EQ(other, win::ERROR_SUCCESS);
    EXPECT_EQ(win::getLastError(), win::ERROR_ACCESS_DENIED);
}

TEST(TickCount, IsMonotonicAndCountsMilliseconds)
{
    const win::DWORD start = win::getTickCount();
    win::DWORD previous = start;
    for (int i = 0; i < 1000; ++i) {
        const win::DWORD now = win::timeGetTime();
        // Unsigned distances from the start keep their order even if the 32-bit counter wraps
        // meanwhile.
        EXPECT_LE(static_cast<win::DWORD>(previous - start), static_cast<win::DWORD>(now - start));
        previous = now;
    }
    win::sleepMs(20);
    const win::DWORD elapsed = win::getTickCount() - start;
    EXPECT_GE(elapsed, 20u);
    // The upper bound is generous because a busy machine may oversleep.
    EXPECT_LT(elapsed, 5000u);
}

TEST(TickCount, SleepingUntilTheNextTickAlwaysSeesItMove)
{
    for (int i = 0; i < 20; ++i) {
        const win::DWORD before = win::getTickCount();
        win::sleepUntilNextTick();
        EXPECT_NE(win::getTickCount(), before);
    }
}

} // namespace
