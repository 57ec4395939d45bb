/*
 * Checks the message queue from posting to dispatch: blocking and waking, ordering, filtering,
 * refusal of bad arguments and delivery to a window procedure. The fixture gives each test a
 * recording window and an emptied queue, because messages left by an earlier test would be picked
 * up by calls that pass no filter. Most checks read the MSG that getMessage or peekMessage fills
 * in; the dispatch test reads recordedMessages instead.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "tests/platform/window/RecordingWindow.h"

namespace {

using namespace win;

class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        drain();
        window = createWindowEx(0, recordingClass(), "queue", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Creating the window already records WM_CREATE, so the list is cleared last to let tests
        // count from zero.
        recordedMessages().clear();
    }
    void TearDown() override
    {
        destroyWindow(window);
        drain();
        recordedMessages().clear();
    }
    static void drain()
    {
        MSG m;
        while (peekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            dispatchMessage(&m);
    }

    HWND window = nullptr;
};

TEST_F(MessageQueue, PostFromAnotherThreadWakesABlockedGetMessage)
{
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The sleep gives the test's thread time to enter getMessage and block before this post
        // arrives.
        EXPECT_TRUE(postMessage(window, WM_USER + 5, 11, 22));
    });
    MSG m;
    EXPECT_EQ(getMessage(&m, nullptr, 0, 0), 1);
    // Joined before the first check, so the poster is finished with the fixture's window whatever
    // the checks find.
    poster.join();
    EXPECT_EQ(m.hwnd, window);
    EXPECT_EQ(m.message, WM_USER + 5);
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 22);
    EXPECT_EQ(getMessageTime(), static_cast<LONG>(m.time));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(MessageQueue, QuitComesAfterPostedMessagesAndCarriesItsCode)
{
    // Posted first but delivered last: the quit waits until both ordinary messages have been
    // taken.
    postQuitMessage(7);
    postMessage(window, WM_USER, 1, 0);
    postMessage(nullptr, WM_USER + 1, 2, 0);
    MSG m;
    EXPECT_EQ(getMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(getMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_EQ(m.hwnd, nullptr);
    // 0 is the answer that ends a message loop. The peek below shows that the quit is delivered
    // once and does not stay in the queue.
    EXPECT_EQ(getMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, PeekFiltersByWindowAndRangeAndCanLeaveTheMessage)
{
    const HWND other = createWindowEx(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    postMessage(other, WM_USER + 1, 0, 0);
    postMessage(window, WM_USER + 2, 0, 0);
    postMessage(nullptr, WM_USER + 3, 0, 0);
    MSG m;
    // PM_NOREMOVE leaves the message in place, so the next call finds the same one. The earlier
    // message for the other window is skipped, not lost.
    ASSERT_TRUE(peekMessage(&m, window, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    ASSERT_TRUE(peekMessage(&m, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    EXPECT_FALSE(peekMessage(&m, window, 0, 0, PM_REMOVE));
    // Selects messages posted with a null window, which a null filter would mix with those of
    // every window.
    ASSERT_TRUE(peekMessage(&m, HWND_THREAD_ONLY, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3);
    // Only WM_USER + 1 is still queued, just below this range. The next call finds it because the
    // upper bound is inclusive.
    EXPECT_FALSE(peekMessage(&m, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_USER, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(m.hwnd, other);
    destroyWindow(other);
}

TEST_F(MessageQueue, MessagesOfDestroyedWindowsAndBadArgumentsAreRefused)
{
    const HWND other = createWindowEx(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(postMessage(other, WM_USER, 0, 0));
    // Destroying the window also drops the message already posted to it.
    destroyWindow(other);
    MSG m;
    EXPECT_FALSE(peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(postMessage(other, WM_USER, 0, 0));
    // -1 reports an error, as distinct from 0 for WM_QUIT, for a dead window and for a null MSG
    // alike.
    EXPECT_EQ(getMessage(&m, other, 0, 0), -1);
    EXPECT_EQ(getMessage(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(dispatchMessage(nullptr), 0);
}

TEST_F(MessageQueue, DispatchCallsTheWindowProcedure)
{
    postMessage(window, WM_USER + 9, 3, 4);
    MSG m;
    ASSERT_TRUE(peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    dispatchMessage(&m);
    // Posting alone records nothing; the single entry comes from dispatchMessage calling the
    // procedure.
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].message, WM_USER + 9);
    EXPECT_EQ(recordedMessages()[0].wParam, 3u);
    EXPECT_EQ(recordedMessages()[0].lParam, 4);
}

} // namespace
