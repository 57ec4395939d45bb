#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "render/GlideDebugWindow.h"

using namespace win;

namespace {

bool quitPosted()
{
    MSG message{};
    while (peekMessage(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_QUIT)
            return true;
    return false;
}

} // namespace

// The window shows with the cursor hidden, swallows the messages it ignores, and a close request
// confines the cursor to it, destroys it and ends the message loop. A second window reuses the
// class.
TEST(GlideDebugWindow, ShowsHidesTheCursorAndQuitsWhenClosed)
{
    const int cursorBefore = showCursor(TRUE) - 1;
    showCursor(FALSE);
    HWND window = openGlideDebugWindow("GlideDebugTest", 320, 200, false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(isWindowVisible(window));
    EXPECT_EQ(showCursor(TRUE), cursorBefore); // it had taken one step down
    showCursor(FALSE);
    RECT rect{};
    ASSERT_TRUE(getWindowRect(window, &rect));
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 200);

    for (UINT ignored : {WM_COMMAND, WM_DISPLAYCHANGE, WM_ENTERMENULOOP, WM_SIZE, WM_MOVE})
        EXPECT_EQ(sendMessage(window, ignored, 0, 0), 0);
    EXPECT_TRUE(isWindow(window));
    EXPECT_FALSE(quitPosted());

    sendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(isWindow(window));
    RECT clip{};
    ASSERT_TRUE(getClipCursor(&clip));
    EXPECT_EQ(clip.left, rect.left);
    EXPECT_EQ(clip.top, rect.top);
    EXPECT_EQ(clip.right, rect.right);
    EXPECT_EQ(clip.bottom, rect.bottom);
    EXPECT_TRUE(quitPosted());
    clipCursor(nullptr);
    showCursor(TRUE);

    HWND again = openGlideDebugWindow("GlideDebugTest", 64, 64, true);
    ASSERT_NE(again, nullptr);
    destroyWindow(again);
    EXPECT_TRUE(quitPosted());
    showCursor(TRUE);
    EXPECT_EQ(openGlideDebugWindow("", 64, 64, false), nullptr);
}
