/*
 * Exercises the cursor, clip rectangle and mouse capture functions against state that outlives a
 * single test. The tests therefore put back what later ones could trip over: the display counter
 * returns to its start, the clip and the capture are released, and the earlier cursor is set
 * again. Capture changes are observed through recordedMessages, which the recording class's
 * procedure fills while setCapture and releaseCapture run.
 */
#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/platform/window/RecordingWindow.h"

namespace {

using namespace win;

TEST(Cursor, ShowCursorKeepsTheDisplayCounter)
{
    // showCursor returns the counter after its change, so subtracting 1 gives the value before the
    // test. The calls below go down to start - 2 and climb back to start.
    const int start = showCursor(TRUE) - 1;
    EXPECT_EQ(showCursor(FALSE), start);
    EXPECT_EQ(showCursor(FALSE), start - 1);
    EXPECT_EQ(showCursor(FALSE), start - 2);
    EXPECT_EQ(showCursor(TRUE), start - 1);
    EXPECT_EQ(showCursor(TRUE), start);
}

TEST(Cursor, ClipRectangleHoldsTheCursorUntilReleased)
{
    const RECT clip{100, 100, 200, 150};
    ASSERT_TRUE(clipCursor(&clip));
    RECT r;
    ASSERT_TRUE(getClipCursor(&r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 150);
    setCursorPos(10, 500);
    POINT p;
    ASSERT_TRUE(getCursorPos(&p));
    EXPECT_EQ(p.x, 100);
    // The right and bottom edges are exclusive: y 500 is held at 150 - 1 = 149, while x 10 is
    // raised to the left edge itself, 100.
    EXPECT_EQ(p.y, 149);
    setCursorPos(150, 120);
    ASSERT_TRUE(getCursorPos(&p));
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 120);

    ASSERT_TRUE(clipCursor(nullptr));
    setCursorPos(10, 500);
    ASSERT_TRUE(getCursorPos(&p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 500);
}

TEST(Capture, TheWindowLosingCaptureIsTold)
{
    recordingClass();
    const HWND a = createWindowEx(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const HWND b = createWindowEx(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    recordedMessages().clear();

    EXPECT_EQ(setCapture(a), nullptr);
    EXPECT_EQ(setCapture(a), a);
    EXPECT_TRUE(recordedMessages().empty());
    EXPECT_EQ(setCapture(b), a);
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].hwnd, a);
    EXPECT_EQ(recordedMessages()[0].message, WM_CAPTURECHANGED);
    // The loser learns the new holder from lParam; on a plain release it is 0.
    EXPECT_EQ(recordedMessages()[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(getCapture(), b);

    recordedMessages().clear();
    EXPECT_TRUE(releaseCapture());
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].hwnd, b);
    EXPECT_EQ(recordedMessages()[0].lParam, 0);
    EXPECT_EQ(getCapture(), nullptr);

    setCapture(a);
    destroyWindow(a);
    EXPECT_EQ(getCapture(), nullptr);
    destroyWindow(b);
    recordedMessages().clear();
}

TEST(Cursor, SystemCursorsOnly)
{
    const HCURSOR arrow = loadCursor(nullptr, IDC_ARROW);
    EXPECT_NE(arrow, nullptr);
    EXPECT_EQ(loadCursor(nullptr, 12345), nullptr);
    const HCURSOR before = setCursor(arrow);
    EXPECT_EQ(getCursor(), arrow);
    setCursor(before);
}

} // namespace
