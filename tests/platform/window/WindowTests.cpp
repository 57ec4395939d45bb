/*
 * Covers window creation and destruction, geometry, class registration, painting, the headless
 * message box and GDI objects. The fixture resets createAnswer and the shared message list around
 * each of its tests, and make() creates windows of the recording class, so the order and content
 * of sent messages can be read from recordedMessages. Tests that need other class behaviour
 * register their own class names.
 */
#include <gtest/gtest.h>

#include "platform/win/Gdi.h"
#include "platform/win/InstanceLock.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "tests/platform/window/RecordingWindow.h"

namespace {

using namespace win;

class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        recordingClass();
        createAnswer = 0;
        recordedMessages().clear();
    }
    void TearDown() override
    {
        createAnswer = 0;
        // Runs after createAnswer is reset and before the list is cleared, since dispatching
        // queued messages can add new records.
        pumpAll();
        recordedMessages().clear();
    }

    static HWND make(DWORD style, HWND parent, int x = 0, int y = 0, int w = 100, int h = 50, void* param = nullptr)
    {
        return createWindowEx(0, recordingClass(), "title", style, x, y, w, h, parent, nullptr, nullptr, param);
    }

    // Keeps arrival order but picks out one window, because all recording windows write to the
    // same list.
    static std::vector<UINT> messagesOf(HWND window)
    {
        std::vector<UINT> list;
        for (const RecordedMessage& m : recordedMessages()) {
            if (m.hwnd == window)
                list.push_back(m.message);
        }
        return list;
    }
};

TEST_F(Windows, CreateSendsWmCreateWithTheCreationRecordBeforeReturning)
{
    int param = 7;
    const HWND w = make(WS_POPUP, nullptr, 11, 12, 130, 140, &param);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(recordedMessages().empty());
    // Refers into the shared vector, which may reallocate when further messages are recorded, so
    // it is read before destroyWindow.
    const RecordedMessage& first = recordedMessages().front();
    EXPECT_EQ(first.message, WM_CREATE);
    EXPECT_EQ(first.hwnd, w);
    EXPECT_TRUE(first.windowExisted);
    // The size is turned into edges: 11 + 130 = 141 and 12 + 140 = 152.
    const RECT expected{11, 12, 141, 152};
    RECT r;
    ASSERT_TRUE(getWindowRect(w, &r));
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.bottom, expected.bottom);
    destroyWindow(w);
}

TEST_F(Windows, CreationRecordCarriesTheArguments)
{
    // Static because a lambda used as a plain function pointer cannot capture locals.
    static const CREATESTRUCTA* seen = nullptr;
    static CREATESTRUCTA copy;
    WNDCLASSA c;
    c.lpszClassName = "CreateRecordClass";
    c.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) {
            seen = reinterpret_cast<const CREATESTRUCTA*>(l);
            // Copied while WM_CREATE is being handled; afterwards the pointer is only tested for
            // null and not followed.
            copy = *seen;
        }
        return defWindowProc(h, m, w, l);
    };
    registerClass(c);
    int param = 0;
    // The class name is written in lower case here and still finds the class registered in mixed
    // case.
    const HWND w = createWindowEx(WS_EX_CLIENTEDGE, "createrecordclass", "Name", WS_POPUP, 1, 2, 3, 4, nullptr, nullptr,
                                  nullptr, &param);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(copy.lpCreateParams, &param);
    EXPECT_STREQ(copy.lpszName, "Name");
    EXPECT_EQ(copy.x, 1);
    EXPECT_EQ(copy.y, 2);
    EXPECT_EQ(copy.cx, 3);
    EXPECT_EQ(copy.cy, 4);
    EXPECT_EQ(copy.dwExStyle, WS_EX_CLIENTEDGE);
    EXPECT_EQ(static_cast<DWORD>(copy.style), WS_POPUP);
    destroyWindow(w);
}

TEST_F(Windows, AnswerMinusOneToCreateFailsTheCreation)
{
    createAnswer = -1;
    EXPECT_EQ(make(WS_POPUP, nullptr), nullptr);
    ASSERT_EQ(recordedMessages().size(), 2u);
    EXPECT_EQ(recordedMessages()[0].message, WM_CREATE);
    // The refused window is still told WM_DESTROY, so its procedure can clean up, and its handle
    // is dead once creation has returned null.
    EXPECT_EQ(recordedMessages()[1].message, WM_DESTROY);
    EXPECT_FALSE(isWindow(recordedMessages()[0].hwnd));
}

TEST_F(Windows, CreationFailsForUnknownClassOrChildWithoutParent)
{
    EXPECT_EQ(createWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(make(WS_CHILD, nullptr), nullptr);
    // Both creations are refused before any procedure is called.
    EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(Windows, DestroySendsWmDestroyParentFirstThenInvalidatesTheTree)
{
    const HWND top = make(WS_POPUP, nullptr);
    const HWND child = make(WS_CHILD, top);
    const HWND grandchild = make(WS_CHILD, child);
    // A popup given a parent is owned by it rather than being its child. getParent answers the
    // same for both, but destruction treats them differently.
    const HWND owned = make(WS_POPUP, top);
    ASSERT_TRUE(top && child && grandchild && owned);
    EXPECT_EQ(getParent(child), top);
    EXPECT_EQ(getParent(owned), top);
    recordedMessages().clear();

    EXPECT_TRUE(destroyWindow(top));
    std::vector<HWND> order;
    for (const RecordedMessage& m : recordedMessages()) {
        if (m.message == WM_DESTROY) {
            order.push_back(m.hwnd);
            EXPECT_TRUE(m.windowExisted);
        }
    }
    // Owned windows go first, then the window itself, then its children from the top down. Every
    // handle is still valid while its own WM_DESTROY is handled.
    EXPECT_EQ(order, (std::vector<HWND>{owned, top, child, grandchild}));
    for (HWND h : {top, child, grandchild, owned})
        EXPECT_FALSE(isWindow(h));
    EXPECT_FALSE(destroyWindow(top));
    // A message sent to a dead handle reaches no procedure and answers 0.
    EXPECT_EQ(sendMessage(top, WM_USER, 0, 0), 0);
}

TEST_F(Windows, DefaultProcedureClosesAndMovesReportSizeAndPlace)
{
    const HWND top = make(WS_POPUP, nullptr, 10, 20, 100, 50);
    const HWND child = make(WS_CHILD, top, 5, 6, 30, 40);
    recordedMessages().clear();

    EXPECT_TRUE(moveWindow(child, 7, 8, 31, 41, TRUE));
    EXPECT_EQ(messagesOf(child), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    // WM_SIZE comes last and packs the new width in the low word and the height in the high word.
    EXPECT_EQ(recordedMessages().back().lParam, MAKELPARAM(31, 41));
    RECT r;
    ASSERT_TRUE(getWindowRect(child, &r));
    // Window rectangles are in screen coordinates: the parent's (10, 20) plus the child's (7, 8)
    // gives (17, 28), and adding 31 x 41 gives (48, 69). The client rectangle starts at 0, so its
    // right and bottom are the size itself.
    EXPECT_EQ(r.left, 17);
    EXPECT_EQ(r.top, 28);
    EXPECT_EQ(r.right, 48);
    EXPECT_EQ(r.bottom, 69);
    ASSERT_TRUE(getClientRect(child, &r));
    EXPECT_EQ(r.right, 31);
    EXPECT_EQ(r.bottom, 41);

    recordedMessages().clear();
    EXPECT_TRUE(setWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER));
    // With size, place and order all excluded there is nothing to change, so no message is sent.
    EXPECT_TRUE(recordedMessages().empty());

    // Called directly because recordingProc answers WM_CLOSE itself and would keep the window.
    defWindowProc(top, WM_CLOSE, 0, 0);
    EXPECT_FALSE(isWindow(top));
    EXPECT_FALSE(isWindow(child));
}

TEST_F(Windows, ClassesRegisterOnceByNameIgnoringCase)
{
    WNDCLASSA c;
    c.lpszClassName = "OnceClass";
    c.lpfnWndProc = defWindowProc;
    const ATOM atom = registerClass(c);
    EXPECT_NE(atom, 0);
    c.lpszClassName = "onceclass";
    EXPECT_EQ(registerClass(c), 0);
    c.lpszClassName = "NoProcedure";
    c.lpfnWndProc = nullptr;
    EXPECT_EQ(registerClass(c), 0);

    const HWND w = createWindowEx(0, "ONCECLASS", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // A class cannot be removed while one of its windows exists; the same call succeeds after
    // destroyWindow.
    EXPECT_FALSE(unregisterClass("OnceClass", nullptr));
    destroyWindow(w);
    EXPECT_TRUE(unregisterClass("OnceClass", nullptr));
    EXPECT_FALSE(findWindowClassRunning("OnceClass"));
}

TEST_F(Windows, RunningClassIsFoundInThisProcessOrByItsLock)
{
    WNDCLASSA c;
    c.lpszClassName = "RunningProbeClass";
    c.lpfnWndProc = defWindowProc;
    ASSERT_NE(registerClass(c), 0);
    EXPECT_TRUE(findWindowClassRunning("runningprobeclass"));
    EXPECT_FALSE(findWindowClassRunning("NeverRegisteredClass"));
    EXPECT_FALSE(findWindowClassRunning(nullptr));

    // Another copy of the program holds the class's lock.
    InstanceLock other;
    // The lock's name is "class-" followed by the class name. Holding it makes the class count as
    // running although this process never registered it.
    ASSERT_TRUE(other.acquire("class-ElsewhereClass"));
    EXPECT_TRUE(findWindowClassRunning("ElsewhereClass"));
    other.release();
    EXPECT_FALSE(findWindowClassRunning("ElsewhereClass"));
}

TEST_F(Windows, DisplaySizeAndMetrics)
{
    const SIZE display = getDisplaySize();
    EXPECT_GT(display.cx, 0);
    EXPECT_GT(display.cy, 0);
    EXPECT_EQ(getSystemMetrics(SM_CXSCREEN), display.cx);
    EXPECT_EQ(getSystemMetrics(SM_CYSCREEN), display.cy);
    EXPECT_EQ(getSystemMetrics(SM_MOUSEPRESENT), 1);
    EXPECT_GT(getSystemMetrics(SM_CYMENU), 0);
    EXPECT_EQ(getSystemMetrics(SM_CXDOUBLECLK), 4);
}

TEST_F(Windows, VisibleWindowsArePaintedUntilValidated)
{
    const HWND w = make(WS_POPUP, nullptr);
    EXPECT_FALSE(isWindowVisible(w));
    // showWindow returns the earlier visibility, not success: FALSE on this first show and TRUE
    // when hiding below.
    EXPECT_FALSE(showWindow(w, SW_SHOWNORMAL));
    EXPECT_TRUE(isWindowVisible(w));
    MSG m;
    // PM_REMOVE does not use up WM_PAINT; it keeps coming until validateWindow clears the need to
    // paint.
    ASSERT_TRUE(peekMessage(&m, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    // Not validated yet: still there.
    ASSERT_TRUE(peekMessage(&m, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    validateWindow(w);
    EXPECT_FALSE(peekMessage(&m, w, 0, 0, PM_REMOVE));
    EXPECT_TRUE(showWindow(w, SW_HIDE));
    destroyWindow(w);
}

TEST(MessageBox, HeadlessWritesOneLineAndAnswersTheDefault)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(messageBox(nullptr, "Disk full", "Saving", MB_OK | MB_ICONSTOP), IDOK);
    EXPECT_EQ(messageBox(nullptr, "Quit now?", "Tavorin", MB_YESNO), IDYES);
    EXPECT_EQ(messageBox(nullptr, "two\nlines", nullptr, MB_OKCANCEL), IDCANCEL);
    // Each box gives one line of caption, colon and text. A null caption becomes "Error", and the
    // line break inside the text becomes a space.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Saving: Disk full\nTavorin: Quit now?\nError: two lines\n");
}

TEST(Gdi, ObjectsRememberTheirColour)
{
    COLORREF c = 0;
    const HPEN pen = createPen(PS_SOLID, 1, RGB(1, 2, 3));
    ASSERT_TRUE(getPenColour(pen, &c));
    // A COLORREF holds red in the lowest byte, so RGB(1, 2, 3) is 0x030201.
    EXPECT_EQ(c, 0x030201u);
    const HBRUSH brush = createSolidBrush(0x808000);
    ASSERT_TRUE(getBrushColour(brush, &c));
    EXPECT_EQ(c, 0x808000u);
    // The kind of object is checked as well as the handle, so a pen cast to a brush is refused.
    EXPECT_FALSE(getBrushColour(reinterpret_cast<HBRUSH>(pen), &c));
    EXPECT_TRUE(deleteObject(pen));
    EXPECT_FALSE(deleteObject(pen));
    EXPECT_FALSE(getPenColour(pen, &c));
    EXPECT_TRUE(deleteObject(brush));

    ASSERT_TRUE(getBrushColour(getStockBrush(LTGRAY_BRUSH), &c));
    EXPECT_EQ(c, 0xC0C0C0u);
    // Deleting a stock object reports success but leaves it usable, as the next lines show.
    EXPECT_TRUE(deleteObject(getStockPen(BLACK_PEN)));
    ASSERT_TRUE(getPenColour(getStockPen(BLACK_PEN), &c));
    EXPECT_EQ(c, 0u);
    // An index of the wrong kind gives null, as does an unknown one.
    EXPECT_EQ(getStockPen(WHITE_BRUSH), nullptr);
    EXPECT_EQ(getStockBrush(99), nullptr);
}

} // namespace
