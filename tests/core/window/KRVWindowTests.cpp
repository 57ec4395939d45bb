/*
 * Checks how window objects are created, receive messages, are placed and are torn down. A probe
 * subclass records what reaches its virtual operations, plain handler functions record into
 * vectors of their own, and the tests compare those records with what they sent. Sent messages are
 * answered before the call returns, while posted ones wait for theApp to pump. The last test fills
 * the table that maps handles to objects, using made-up pointers and no real windows.
 */
#include <algorithm>
#include <vector>

#include "core/window/KRVWindow.h"
#include "core/window/WindowTables.h"
#include "platform/win/Window.h"
#include "tests/core/window/FrameworkFixture.h"

namespace {

using win::HWND;
using win::LPARAM;
using win::UINT;
using win::WPARAM;

// Records what reaches its virtual operations.
class ProbeWindow : public KRVWindow {
public:
    // These fields are the wanted style and place, which create reads. The centring test
    // calculates with the size of 120 by 80.
    ProbeWindow()
    {
        style = win::WS_POPUP;
        x = 10;
        y = 10;
        width = 120;
        height = 80;
    }
    // Records the message before deciding on it, so a refused WM_CREATE still shows up. Returning
    // 1 means handled, with the answer taken from host.messageResult, and -1 as the answer to
    // WM_CREATE makes the creation fail. Returning 0 leaves the message to further handling.
    int handleMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        messages.push_back(message);
        // Overwritten by each message, so it tells about the latest one only.
        sawCurrent = currentWindow() == this;
        if (message == win::WM_CREATE && failCreate) {
            host.messageResult = -1;
            return 1;
        }
        return 0;
    }
    int handleCommand(HWND, int id, int code, LPARAM lParam) override
    {
        commands.push_back({id, code, lParam});
        return 1;
    }
    // Counts instead of setting a flag, so a second call for the same window would be noticed.
    void onDestroy() override { ++destroyed; }

    struct Command {
        int id;
        int code;
        LPARAM lParam;
        bool operator==(const Command&) const = default;
    };
    std::vector<UINT> messages;
    std::vector<Command> commands;
    int destroyed = 0;
    bool failCreate = false;
    bool sawCurrent = false;
};

// Handler functions: answer WM_USER + 1 with 42, scroll messages with 9.
std::vector<UINT> handlerMessages;
std::vector<int> handlerCommands;
int messageHandler(KRVWindow* window, HWND, UINT message, WPARAM, LPARAM)
{
    handlerMessages.push_back(message);
    if (message == win::WM_USER + 1 || message == win::WM_HSCROLL || message == win::WM_VSCROLL) {
        // The answer travels through the host, and the return value only says that there is one.
        // The 9 exists to show that scroll messages do not pass it on to the sender.
        window->host.messageResult = message == win::WM_USER + 1 ? 42 : 9;
        return 1;
    }
    return 0;
}
int commandHandler(KRVWindow*, HWND, int id, int, LPARAM)
{
    handlerCommands.push_back(id);
    return 1;
}

class Windows : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // The records live outside the fixture and would otherwise carry over from one test to the
        // next.
        handlerMessages.clear();
        handlerCommands.clear();
    }
};

TEST_F(Windows, FirstWindowQuitsOnDestroyAndLaterOnesDoNot)
{
    // The window created while mainWindow is null becomes the main one, so a handle left by an
    // earlier test has to go first.
    mainWindow = nullptr;
    ProbeWindow first;
    ProbeWindow second;
    // With -1 as the flags, create picks them itself: the first window gets 0x01, which ties
    // quitting to its destruction, and the second gets 0.
    ASSERT_EQ(first.create("first", 0, nullptr, nullptr, -1, 0), 1);
    ASSERT_EQ(second.create("second", 0, nullptr, nullptr, -1, 0), 1);
    EXPECT_EQ(first.flags, 0x01u);
    EXPECT_EQ(second.flags, 0u);
    EXPECT_EQ(mainWindow, first.getWindow());

    second.destroy();
    EXPECT_EQ(second.destroyed, 1);
    EXPECT_TRUE(theApp.pumpMessages());

    // A value the quit does not produce, so the 0 checked below must come from the pump.
    theApp.exitCode = -1;
    first.destroy();
    EXPECT_EQ(first.destroyed, 1);
    EXPECT_FALSE(win::isWindow(first.getWindow()));
    EXPECT_FALSE(theApp.pumpMessages());
    EXPECT_EQ(theApp.exitCode, 0);
    EXPECT_EQ(mainWindow, first.getWindow());
}

TEST_F(Windows, FullScreenFlagGivesTheDisplaySize)
{
    ProbeWindow w;
    // Flag 0x02 overrides the probe's own position and its 120 by 80 size. The last argument
    // selects the window class.
    ASSERT_EQ(w.create("game", 0, nullptr, nullptr, 0x02, 2), 1);
    const win::SIZE display = win::getDisplaySize();
    win::RECT r;
    ASSERT_TRUE(win::getWindowRect(w.getWindow(), &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, display.cx);
    EXPECT_EQ(r.bottom, display.cy);
    EXPECT_EQ(w.classIndex, 2);
    // The move to full screen is reported before the handler sees WM_CREATE.
    const auto created = std::find(w.messages.begin(), w.messages.end(), win::WM_CREATE);
    ASSERT_NE(created, w.messages.end());
    // The search stops at WM_CREATE and returns that position when it finds nothing, so a
    // different result means WM_SIZE came earlier.
    EXPECT_NE(std::find(w.messages.begin(), created, win::WM_SIZE), created);
    EXPECT_TRUE(win::isWindowVisible(w.getWindow()));
}

TEST_F(Windows, WithoutHandlerFunctionsTheVirtualsGetTheMessages)
{
    ProbeWindow w;
    ASSERT_EQ(w.create("virtual", 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(w.useVirtualHandlers, 1);
    ASSERT_FALSE(w.messages.empty());
    EXPECT_EQ(w.messages.front(), win::WM_CREATE);
    EXPECT_TRUE(w.sawCurrent);
    // The current window is set only while a message is being dispatched, and is null again
    // outside.
    EXPECT_EQ(KRVWindow::currentWindow(), nullptr);
    EXPECT_EQ(findWindowObject(w.getWindow()), &w);

    w.messages.clear();
    // The low word is the control's identifier, 0x1234, and the high word the notification code,
    // 5. The sender gets 0 although handleCommand returns 1.
    EXPECT_EQ(win::sendMessage(w.getWindow(), win::WM_COMMAND, (5u << 16) | 0x1234u, 77), 0);
    EXPECT_EQ(w.messages, std::vector<UINT>{win::WM_COMMAND});
    EXPECT_EQ(w.commands, (std::vector<ProbeWindow::Command>{{0x1234, 5, 77}}));
}

TEST_F(Windows, HandlerFunctionsReplaceTheVirtuals)
{
    ProbeWindow w;
    ASSERT_EQ(w.create("handlers", 0, messageHandler, commandHandler, 0, 1), 1);
    // Passing handler functions to create switches the virtual operations off for this window, for
    // WM_CREATE as well.
    EXPECT_EQ(w.useVirtualHandlers, 0);
    EXPECT_TRUE(w.messages.empty());
    ASSERT_FALSE(handlerMessages.empty());
    EXPECT_EQ(handlerMessages.front(), win::WM_CREATE);

    EXPECT_EQ(win::sendMessage(w.getWindow(), win::WM_USER + 1, 0, 0), 42);
    // The handler leaves this message alone, so the earlier 42 must not leak into its answer.
    EXPECT_EQ(win::sendMessage(w.getWindow(), win::WM_USER + 2, 0, 0), 0);
    win::sendMessage(w.getWindow(), win::WM_COMMAND, 0x99, 0);
    EXPECT_EQ(handlerCommands, std::vector<int>{0x99});
    EXPECT_TRUE(w.messages.empty());
    EXPECT_TRUE(w.commands.empty());
}

TEST_F(Windows, ScrollMessagesReachTheHandlerOnceAndAnswerZero)
{
    ProbeWindow w;
    ASSERT_EQ(w.create("scroll", 0, messageHandler, nullptr, 0, 0), 1);
    for (const UINT message : {win::WM_HSCROLL, win::WM_VSCROLL}) {
        handlerMessages.clear();
        EXPECT_EQ(win::sendMessage(w.getWindow(), message, 0, 0), 0);
        EXPECT_EQ(handlerMessages, std::vector<UINT>{message});
    }
}

TEST_F(Windows, FailedCreationLeavesTheObjectClosed)
{
    ProbeWindow failing;
    failing.failCreate = true;
    EXPECT_EQ(failing.create("fails", 0, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(failing.open, 0);
    // WM_DESTROY follows the refused WM_CREATE directly, and onDestroy runs too, so a subclass has
    // to cope with being destroyed when it never finished creating.
    EXPECT_EQ(failing.messages, (std::vector<UINT>{win::WM_CREATE, win::WM_DESTROY}));
    EXPECT_EQ(failing.destroyed, 1);

    // A creation refused before any message (its owner is gone) leaves nothing pending either.
    const HWND gone = win::createWindowEx(0, "KRVBasicClass", "", win::WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                                          nullptr);
    // The dead handle becomes an owner that no longer exists, which makes the system refuse the
    // next creation.
    win::destroyWindow(gone);
    ProbeWindow orphan;
    orphan.parentWindow = gone;
    EXPECT_EQ(orphan.create("orphan", 0, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(orphan.open, 0);

    // So a window the framework did not create goes to the default procedure.
    const HWND raw = win::createWindowEx(0, "KRVBasicClass", "", win::WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                                         nullptr);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(findWindowObject(raw), nullptr);
    // Had the refused object stayed pending, the first messages of the raw window would have been
    // taken for its own.
    EXPECT_TRUE(orphan.messages.empty());
    win::sendMessage(raw, win::WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::isWindow(raw));
}

TEST_F(Windows, CreateRefusesWhileOpenAndKeepsTheHandlers)
{
    ProbeWindow w;
    ASSERT_EQ(w.create("once", 0, nullptr, nullptr, 0, 0), 1);
    // The refusal comes before anything is stored: title and handler stay those of the first call.
    EXPECT_EQ(w.create("twice", 0, messageHandler, nullptr, 0, 0), 0);
    EXPECT_STREQ(w.title, "once");
    EXPECT_EQ(w.messageHandler, nullptr);
    w.destroy();
    w.destroy();
    EXPECT_EQ(w.destroyed, 1);
    // A closed object can be opened again; destroying it twice in between ran onDestroy once.
    ASSERT_EQ(w.create("again", 0, nullptr, nullptr, 0, 0), 1);
    EXPECT_TRUE(win::isWindow(w.getWindow()));
}

TEST_F(Windows, ClosingByTheUserRunsOnDestroy)
{
    ProbeWindow w;
    ASSERT_EQ(w.create("close", 0, nullptr, nullptr, 0, 0), 1);
    const HWND h = w.getWindow();
    win::postMessage(h, win::WM_CLOSE, 0, 0);
    // The flags are 0, so destroying this window does not end the application and the pump returns
    // true.
    EXPECT_TRUE(theApp.pumpMessages());
    EXPECT_FALSE(win::isWindow(h));
    EXPECT_EQ(w.destroyed, 1);
    EXPECT_EQ(findWindowObject(h), nullptr);
}

TEST_F(Windows, DeletingAnOpenWindowDestroysIt)
{
    // Kept outside the inner scope so that the handle can still be checked once the object is
    // gone.
    HWND h = nullptr;
    {
        ProbeWindow w;
        ASSERT_EQ(w.create("scoped", 0, nullptr, nullptr, 0, 0), 1);
        h = w.getWindow();
    }
    EXPECT_FALSE(win::isWindow(h));
    EXPECT_EQ(findWindowObject(h), nullptr);
}

struct Placement {
    const char* name;
    win::RECT owner;   // empty: no owner
    int width;
    int height;
    int x;             // expected place
    int y;
};

// The place is the owner's corner plus half the size difference, then limited to the display.
// First case: 100 + (400 - 200) / 2 = 200. Right edge: cx - 100 + (400 - 300) / 2 = cx - 50,
// pulled back to cx - 300. A window 100 wider than the display would end up at -100, and there the
// lower limit of 0 wins.
TEST_F(Windows, CentreWindowOverKeepsTheWindowOnTheDisplay)
{
    const win::SIZE d = win::getDisplaySize();
    const std::vector<Placement> cases = {
        {"inside", {100, 100, 500, 400}, 200, 100, 200, 200},
        {"odd sizes truncate", {0, 0, 101, 101}, 50, 50, 25, 25},
        {"past the right edge", {d.cx - 100, 0, d.cx + 300, 300}, 300, 100, d.cx - 300, 100},
        {"past the bottom edge", {0, d.cy - 50, 300, d.cy + 150}, 100, 100, 100, d.cy - 100},
        {"negative", {-300, -300, -100, -100}, 100, 100, 0, 0},
        {"larger than the display", {0, 0, d.cx, d.cy}, d.cx + 100, d.cy + 50, 0, 0},
        {"no owner", {}, 100, 60, (d.cx - 100) / 2, (d.cy - 60) / 2},
    };
    for (const Placement& c : cases) {
        // An empty rectangle marks the case without an owner, where the display takes the owner's
        // place.
        const bool hasOwner = c.owner.right != c.owner.left;
        const HWND owner = hasOwner ? win::createWindowEx(0, "KRVBasicClass", "", win::WS_POPUP, c.owner.left, c.owner.top,
                                                          c.owner.right - c.owner.left, c.owner.bottom - c.owner.top,
                                                          nullptr, nullptr, nullptr, nullptr)
                                    : nullptr;
        // Starts at 7, 7, which is not an expected place, so a window that was never moved fails
        // the check.
        const HWND window = win::createWindowEx(0, "KRVBasicClass", "", win::WS_POPUP, 7, 7, c.width, c.height, nullptr,
                                                nullptr, nullptr, nullptr);
        KRVWindow::centreWindowOver(window, owner);
        win::RECT r;
        ASSERT_TRUE(win::getWindowRect(window, &r));
        EXPECT_EQ(r.left, c.x) << c.name;
        EXPECT_EQ(r.top, c.y) << c.name;
        EXPECT_EQ(r.right - r.left, c.width) << c.name;
        win::destroyWindow(window);
        win::destroyWindow(owner);
    }
}

TEST_F(Windows, PlaceWindowAtIsRelativeToTheOwner)
{
    const win::SIZE d = win::getDisplaySize();
    const HWND owner = win::createWindowEx(0, "KRVBasicClass", "", win::WS_POPUP, 100, 50, 300, 200, nullptr, nullptr,
                                           nullptr, nullptr);
    const HWND window = win::createWindowEx(0, "KRVBasicClass", "", win::WS_POPUP, 0, 0, 80, 60, nullptr, nullptr,
                                            nullptr, nullptr);
    win::RECT r;
    // The offset counts from the owner's corner: 100 + 10 and 50 + 20.
    KRVWindow::placeWindowAt(window, owner, 10, 20);
    ASSERT_TRUE(win::getWindowRect(window, &r));
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    // Without an owner the offset counts from the display's corner. It is limited at both ends, so
    // the window's 80 by 60 stays visible.
    KRVWindow::placeWindowAt(window, nullptr, d.cx, -5);
    ASSERT_TRUE(win::getWindowRect(window, &r));
    EXPECT_EQ(r.left, d.cx - 80);
    EXPECT_EQ(r.top, 0);
    win::destroyWindow(window);
    win::destroyWindow(owner);
}

TEST_F(Windows, CentredFlagPlacesTheNewWindowOverItsOwner)
{
    const HWND owner = win::createWindowEx(0, "KRVBasicClass", "", win::WS_POPUP, 100, 100, 400, 300, nullptr, nullptr,
                                           nullptr, nullptr);
    ProbeWindow w;
    // The owner must be set before create, which places the window while creating it.
    w.parentWindow = owner;
    ASSERT_EQ(w.create("centred", 0, nullptr, nullptr, 0x08, 0), 1);
    win::RECT r;
    ASSERT_TRUE(win::getWindowRect(w.getWindow(), &r));
    EXPECT_EQ(r.left, 100 + (400 - 120) / 2);
    EXPECT_EQ(r.top, 100 + (300 - 80) / 2);
    // The owned window goes first, because destroying an owner takes its owned windows with it.
    w.destroy();
    win::destroyWindow(owner);
}

TEST(WindowTables, PackedTablesRefuseWhenFull)
{
    std::vector<KRVWindow*> objects(WindowTableRows + 1, nullptr);
    std::vector<HWND> handles;
    for (int i = 0; i <= WindowTableRows; ++i)
        handles.push_back(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7000 + 16 * i)));
    // Made-up addresses: the table only stores and compares them, so they must be distinct but
    // need not point to objects.
    auto* object = reinterpret_cast<KRVWindow*>(std::uintptr_t{0x8000});
    auto* other = reinterpret_cast<KRVWindow*>(std::uintptr_t{0x9000});
    // Needs an empty table at the start, since every row is filled here. All rows name the same
    // object, as one object may stand behind several handles.
    for (int i = 0; i < WindowTableRows; ++i)
        ASSERT_TRUE(registerWindow(handles[i], object));
    EXPECT_FALSE(registerWindow(handles[WindowTableRows], object));
    // A known handle has its object replaced, even in a full table.
    EXPECT_TRUE(registerWindow(handles[3], other));
    EXPECT_EQ(findWindowObject(handles[3]), other);
    unregisterWindow(handles[3]);
    EXPECT_EQ(findWindowObject(handles[3]), nullptr);
    // Removing a row from the middle must leave the rows after it findable and make room for one
    // more.
    EXPECT_EQ(findWindowObject(handles[4]), object);
    EXPECT_TRUE(registerWindow(handles[WindowTableRows], object));
    // Drops every row of the object in one call. Row 3 was removed before, so the table ends up
    // empty.
    unregisterWindowObject(object);
    for (const HWND h : handles)
        EXPECT_EQ(findWindowObject(h), nullptr);
}

} // namespace
