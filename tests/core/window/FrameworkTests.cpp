/*
 * Checks the framework's start-up state and its message pump. The fixture starts the framework
 * before each test and stops it afterwards, but globals such as theApp and the binding links
 * outlive a single test, so tests that alter them put them back. The pump tests post messages to a
 * CountingWindow and compare its count with the number of pumpMessages() calls, with and without a
 * movie playing.
 */
#include <chrono>
#include <thread>

#include "core/window/KRVWindow.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "tests/core/window/FrameworkFixture.h"

namespace {

// Counts just the messages from WM_USER upward, so those the system sends during creation or
// painting do not disturb the totals.
class CountingWindow : public KRVWindow {
public:
    int handleMessage(win::HWND, win::UINT message, win::WPARAM, win::LPARAM) override
    {
        if (message < win::WM_USER)
            return 0;
        ++count;
        return 1;
    }
    int count = 0;
};

using Framework = FrameworkTest;

// The fixture starts with first id 0x4000 and count 4096, so the last id is 0x4FFF and call 4097
// is back at 0x4000.
TEST_F(Framework, ControlIdsCycleThroughTheRange)
{
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(nextControlId(), 0x4000 + i);
    EXPECT_EQ(nextControlId(), 0x4000);
    EXPECT_EQ(nextControlId(), 0x4001);
}

TEST_F(Framework, NegativeRangeHandsOutIdsFromZeroUpward)
{
    // One negative value is enough, in either place. The second round also shows that a new start
    // begins again at 0.
    for (const auto& [first, count] : {std::pair{-1, 4096}, std::pair{0x4000, -1}}) {
        initFramework(nullptr, 1, first, count, 0, -1);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(nextControlId(), i) << "first " << first << " count " << count;
    }
}

TEST_F(Framework, StartUpRegistersTheClassesAndStockObjects)
{
    for (const char* name : {"KRVBarClass", "KRVWhiteBarClass", "KRVNoRedrawBarClass", "KRVBasicClass",
                             "KRVNoRedrawClass", "KRVToolTipClass", "KRVBlackWindowClass"})
        EXPECT_TRUE(win::findWindowClassRunning(name)) << name;
    EXPECT_EQ(ctl3dLoaded, 0);
    EXPECT_EQ(stockPens[0], win::getStockPen(win::BLACK_PEN));
    EXPECT_EQ(stockPens[15], win::getStockPen(win::WHITE_PEN));
    EXPECT_EQ(stockBrushes[0], win::getStockBrush(win::BLACK_BRUSH));
    EXPECT_EQ(stockBrushes[15], win::getStockBrush(win::WHITE_BRUSH));
    // Entries 0 and 15 are the system's own objects and are compared by handle; the fourteen
    // between are compared by colour.
    for (int i = 1; i < 15; ++i) {
        win::COLORREF pen = 0;
        win::COLORREF brush = 0;
        ASSERT_TRUE(win::getPenColour(stockPens[i], &pen));
        ASSERT_TRUE(win::getBrushColour(stockBrushes[i], &brush));
        EXPECT_EQ(pen, stockColours[i]);
        EXPECT_EQ(brush, stockColours[i]);
    }
    EXPECT_EQ(stockColours[8], 0x808080u);

    // Kept because shutdown clears the table, and the old handle is needed to show that the pen
    // itself was deleted.
    const win::HPEN pen = stockPens[3];
    shutdownFramework();
    EXPECT_EQ(stockPens[3], nullptr);
    EXPECT_FALSE(win::getPenColour(pen, nullptr));
}

TEST_F(Framework, SystemMetricsArePublished)
{
    EXPECT_EQ(systemMetrics, theApp.systemMetrics);
    EXPECT_EQ(systemMetrics[MetricCxScreen], win::getDisplaySize().cx);
    EXPECT_EQ(systemMetrics[MetricCyScreen], win::getDisplaySize().cy);
    EXPECT_EQ(systemMetrics[MetricMousePresent], 1);
    EXPECT_EQ(systemMetrics[MetricCyMenu], win::getSystemMetrics(win::SM_CYMENU));
    EXPECT_EQ(systemMetrics[MetricMouseButtons], 3);
}

TEST_F(Framework, BindingFreeListIsChainedOnlyByTheFirstStart)
{
    EXPECT_EQ(controlBindingFreeHead, 0);
    for (int i = 0; i < ControlBindingRows - 1; ++i)
        ASSERT_EQ(controlBindingLinks[i], i + 1);
    EXPECT_EQ(controlBindingLinks[ControlBindingRows - 1], -1);

    // A marker that a second chaining would overwrite with 6. The right link is restored at the
    // end because later tests use the same table.
    controlBindingLinks[5] = 77;
    initFramework(nullptr, 1, 0x4000, 4096, 0, -1);
    EXPECT_EQ(controlBindingLinks[5], 77);
    controlBindingLinks[5] = 6;
}

TEST_F(Framework, PumpReturnsAtOnceOnAnEmptyQueueAndEmptiesAFullOne)
{
    EXPECT_TRUE(theApp.pumpMessages());
    CountingWindow w;
    w.style = win::WS_POPUP;
    ASSERT_EQ(w.create("pump", 0, nullptr, nullptr, 0, 0), 1);
    drain();
    for (int i = 0; i < 300; ++i)
        win::postMessage(w.getWindow(), win::WM_USER + 1, 0, 0);
    EXPECT_TRUE(theApp.pumpMessages());
    EXPECT_EQ(w.count, 300);
    win::MSG m;
    // Peeks without removing, so a message the pump had missed would be found here.
    EXPECT_FALSE(win::peekMessage(&m, nullptr, 0, 0, win::PM_NOREMOVE));
    EXPECT_EQ(lastMessageTime, win::getMessageTime());
}

TEST_F(Framework, QuitCodeEndsThePumpInBothModes)
{
    CountingWindow w;
    w.style = win::WS_POPUP;
    ASSERT_EQ(w.create("quit", 0, nullptr, nullptr, 0, 0), 1);
    for (const int movie : {0, 1}) {
        drain();
        w.count = 0;
        // A value the quit message does not carry, so the 3 below must come from this round.
        theApp.exitCode = -1;
        moviePlaying = movie;
        win::postMessage(w.getWindow(), win::WM_USER, 0, 0);
        win::postMessage(w.getWindow(), win::WM_USER, 0, 0);
        win::postQuitMessage(3);
        int calls = 1;
        while (theApp.pumpMessages())
            ++calls;
        EXPECT_EQ(theApp.exitCode, 3) << "movie " << movie;
        EXPECT_EQ(w.count, 2) << "movie " << movie;
        // While a movie plays, each call handles one message.
        EXPECT_EQ(calls, movie ? 3 : 1);
    }
    theApp.exitCode = 0;
}

TEST_F(Framework, WhileAMoviePlaysThePumpWaitsForOneMessage)
{
    CountingWindow w;
    w.style = win::WS_POPUP;
    ASSERT_EQ(w.create("movie", 0, nullptr, nullptr, 0, 0), 1);
    drain();
    moviePlaying = 1;
    // The queue is empty when the pump is entered, so it has to wait for this thread; had it
    // returned at once, the count would be 0.
    std::thread poster([&w] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        win::postMessage(w.getWindow(), win::WM_USER, 0, 0);
        win::postMessage(w.getWindow(), win::WM_USER, 0, 0);
    });
    EXPECT_TRUE(theApp.pumpMessages());
    // After the join both messages have been posted, so a count of 1 proves that the second was
    // left for the next call.
    poster.join();
    EXPECT_EQ(w.count, 1);
    EXPECT_TRUE(theApp.pumpMessages());
    EXPECT_EQ(w.count, 2);
}

} // namespace
