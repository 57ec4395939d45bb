// Desktop events pushed into SDL come out of the queue as the window messages the callers read.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Window.h"
#include "tests/platform/window/RecordingWindow.h"

namespace {

using namespace win;

// The cast through a signed 32-bit value extends bit 31 upwards where LPARAM is wider than 32
// bits. A key release such as 0xC01E0001 thus becomes a negative LPARAM and not a large positive
// one, as the comparison with the recorded lParam needs.
LPARAM bits(std::uint32_t v) { return static_cast<LPARAM>(static_cast<std::int32_t>(v)); }

// Gives each test a window of the recording class, builders for SDL events that carry that
// window's id, and a queue with nothing left in it. The list behind recordedMessages() is shared
// by all tests, so it is cleared both before and after each one.
class DesktopEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = createWindowEx(0, recordingClass(), "events", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        if (SDL_Window* sdl = sdlWindowOf(window))
            sdlId = SDL_GetWindowID(sdl);
        // The fixture does not start SDL itself. The event subsystem must already be running by
        // now, or the pushes below have no queue to go to.
        ASSERT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
        // No modifiers or buttons held from an earlier test.
        push(key(SDL_KEYUP, SDL_SCANCODE_UNKNOWN, KMOD_NONE));
        push(motion(0, 0, 0));
        pumpAll();
        // Creating the window and the two neutral events may record messages of their own. They
        // are dropped here, so that index 0 is the first message a test causes.
        recordedMessages().clear();
    }

    void TearDown() override
    {
        // The order matters: the messages that come from destroying the window are drained and
        // cleared here and do not turn up in the next test.
        destroyWindow(window);
        pumpAll();
        recordedMessages().clear();
    }

    // SDL_PushEvent returns 1 for a queued event, 0 for one that a filter dropped and a negative
    // value for an error, so both of the latter fail the test. The assertion leaves only this
    // helper; the calling test runs on.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    // The modifiers are not worked out from the scancode: a Left Shift press has to be given
    // KMOD_LSHIFT by the caller, and its release KMOD_NONE. The key symbol stays 0, so the
    // messages expected in these tests rest on the scancode.
    SDL_Event key(Uint32 type, SDL_Scancode scancode, int mods, Uint8 repeat = 0) const
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = sdlId;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = static_cast<Uint16>(mods);
        return e;
    }

    // Here state is a mask of the buttons held, such as SDL_BUTTON_LMASK, while button() takes a
    // button number, such as SDL_BUTTON_LEFT.
    SDL_Event motion(int x, int y, Uint32 state) const
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = sdlId;
        e.motion.state = state;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }

    SDL_Event button(Uint32 type, Uint8 which, int x, int y) const
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = sdlId;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // The click count is 1 even for the second press of a double click, so WM_LBUTTONDBLCLK
        // cannot come from SDL's own counting; it has to follow from the time and place of the
        // presses.
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    // The event is given no pointer position. A test that checks the position in a wheel message
    // pushes a motion first, and the wheel message is expected to repeat it.
    SDL_Event wheel(int notches) const
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = sdlId;
        e.wheel.y = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return e;
    }

    SDL_Event windowEvent(Uint8 event, int data1 = 0, int data2 = 0) const
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = sdlId;
        e.window.event = event;
        // For SDL_WINDOWEVENT_SIZE_CHANGED the two values are the new width and height; the focus,
        // close and expose events leave them at 0.
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }

    // Aims an event made for an earlier window at this one.
    void retarget(SDL_Event* e) const
    {
        // The id is written through the union member that belongs to the event type. SDL_QUIT
        // names no window and passes through unchanged.
        switch (e->type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: e->key.windowID = sdlId; break;
        case SDL_MOUSEMOTION: e->motion.windowID = sdlId; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: e->button.windowID = sdlId; break;
        case SDL_MOUSEWHEEL: e->wheel.windowID = sdlId; break;
        case SDL_WINDOWEVENT: e->window.windowID = sdlId; break;
        default: break;
        }
    }

    HWND window = nullptr;
    Uint32 sdlId = 0;
};

struct Expected {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Set for WM_WINDOWPOSCHANGED, whose lParam is the address of a structure and so cannot be
    // known beforehand. The other fields are still compared.
    bool anyLParam = false;
};

// Runs every case against a window of its own and compares the complete list of recorded messages,
// so an extra message fails a case just as a missing or misplaced one does.
TEST_F(DesktopEvents, EventsBecomeMessages)
{
    struct Case {
        const char* name;
        // Built while the first window exists, so these events carry its id until retarget()
        // changes it.
        std::vector<SDL_Event> events;
        std::vector<Expected> messages;
    };
    // A key's lParam holds the repeat count in the low word, the scan code in bits 16 to 23, and
    // flags for extended (24), Alt (29), already down (30) and release (31). F4 released under Alt
    // is 0xE03E0001: scan code 0x3E with bits 29, 30 and 31 set. A wheel notch is 120 in the high
    // word of wParam, so two notches back give -240, which is 0xFF10 in 16 bits.
    const std::vector<Case> cases = {
        {"press, auto-repeat and release",
         {key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE), key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1),
          key(SDL_KEYUP, SDL_SCANCODE_A, KMOD_NONE)},
         {{WM_KEYDOWN, 'A', bits(0x001E0001)}, {WM_KEYDOWN, 'A', bits(0x401E0001)}, {WM_KEYUP, 'A', bits(0xC01E0001)}}},
        {"Alt makes system keys",
         {key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT), key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT),
          key(SDL_KEYUP, SDL_SCANCODE_F4, KMOD_LALT), key(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE)},
         {{WM_SYSKEYDOWN, VK_MENU, bits(0x20380001)},
          {WM_SYSKEYDOWN, VK_F1 + 3, bits(0x203E0001)},
          {WM_SYSKEYUP, VK_F1 + 3, bits(0xE03E0001)},
          {WM_SYSKEYUP, VK_MENU, bits(0xC0380001)}}},
        {"extended keys",
         {key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL), key(SDL_KEYDOWN, SDL_SCANCODE_UP, KMOD_RCTRL),
          key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, KMOD_NONE), key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
          key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, KMOD_SHIFT)},
         {{WM_KEYDOWN, VK_CONTROL, bits(0x011D0001)},
          {WM_KEYDOWN, VK_UP, bits(0x01480001)},
          {WM_KEYDOWN, VK_RETURN, bits(0x011C0001)},
          {WM_KEYDOWN, VK_SHIFT, bits(0x002A0001)},
          {WM_KEYDOWN, VK_SHIFT, bits(0x00360001)}}},
        {"keypad follows Num Lock",
         {key(SDL_KEYDOWN, SDL_SCANCODE_KP_8, KMOD_NUM), key(SDL_KEYDOWN, SDL_SCANCODE_KP_8, KMOD_NONE)},
         {{WM_KEYDOWN, VK_NUMPAD0 + 8, bits(0x00480001)}, {WM_KEYDOWN, VK_UP, bits(0x00480001)}}},
        {"mouse moves and buttons",
         {motion(10, 20, 0), button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
          motion(30, 40, SDL_BUTTON_LMASK), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40),
          button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 6)},
         {{WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
          {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
          {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40)},
          {WM_LBUTTONUP, 0, MAKELPARAM(30, 40)},
          {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6)},
          {WM_RBUTTONUP, 0, MAKELPARAM(5, 6)}}},
        {"Shift and Ctrl in the mouse key bits",
         {key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT | KMOD_RCTRL), motion(1, 2, SDL_BUTTON_MMASK)},
         {{WM_KEYDOWN, VK_SHIFT, bits(0x002A0001)}, {WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL | MK_MBUTTON, MAKELPARAM(1, 2)}}},
        {"double click",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 50),
          button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 51, 50), button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 51, 50)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50)},
          {WM_LBUTTONUP, 0, MAKELPARAM(50, 50)},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(51, 50)},
          {WM_LBUTTONUP, 0, MAKELPARAM(51, 50)}}},
        {"wheel notches",
         {motion(100, 200, 0), wheel(1), wheel(-2)},
         {{WM_MOUSEMOVE, 0, MAKELPARAM(100, 200)},
          {WM_MOUSEWHEEL, WPARAM{120} << 16, MAKELPARAM(100, 200)},
          {WM_MOUSEWHEEL, WPARAM{0xFF10} << 16, MAKELPARAM(100, 200)}}},
        {"focus gained and lost",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
         {{WM_ACTIVATEAPP, TRUE, 0},
          {WM_ACTIVATE, WA_ACTIVE, 0},
          {WM_SETFOCUS, 0, 0},
          {WM_ACTIVATE, WA_INACTIVE, 0},
          {WM_ACTIVATEAPP, FALSE, 0},
          {WM_KILLFOCUS, 0, 0}}},
        {"close and quit", {windowEvent(SDL_WINDOWEVENT_CLOSE), SDL_Event{SDL_QUIT}}, {{WM_CLOSE, 0, 0}, {WM_CLOSE, 0, 0}}},
        {"resize",
         {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200)},
         {{WM_WINDOWPOSCHANGED, 0, 0, true}, {WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)}, {WM_PAINT, 0, 0}}},
        {"expose", {windowEvent(SDL_WINDOWEVENT_EXPOSED)}, {{WM_PAINT, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first window comes from the test framework's own SetUp, so each case tears down
        // before it sets up. Keys and buttons that a case leaves down are thus not carried into
        // the next one, and the last window is left for the framework's TearDown.
        TearDown();
        SetUp();
        // The copy is needed because retarget() writes to the event and the cases are const.
        for (SDL_Event e : c.events) {
            retarget(&e);
            push(e);
        }
        pumpAll();
        const auto& got = recordedMessages();
        // Must stop the test on a mismatch: the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.messages.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].hwnd, window) << "message " << i;
            EXPECT_EQ(got[i].message, c.messages[i].message) << "message " << i;
            EXPECT_EQ(got[i].wParam, c.messages[i].wParam) << "message " << i;
            if (!c.messages[i].anyLParam) {
                EXPECT_EQ(got[i].lParam, c.messages[i].lParam) << "message " << i;
            }
        }
    }
}

TEST_F(DesktopEvents, TranslateMessageTypesCharactersByShiftAndCapsLock)
{
    // The modifiers in each event decide the character, not only the modifier keys pushed before
    // it. The 1 with KMOD_RSHIFT has no Right Shift press ahead of it and still has to give an
    // exclamation mark.
    const std::vector<SDL_Event> events = {
        key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
        key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LSHIFT),
        key(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LSHIFT),
        key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_NONE),
        key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE),
        key(SDL_KEYDOWN, SDL_SCANCODE_1, KMOD_RSHIFT),
        key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_CAPS),
        key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_CAPS | KMOD_LSHIFT),
        key(SDL_KEYDOWN, SDL_SCANCODE_1, KMOD_CAPS),
        key(SDL_KEYDOWN, SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT),
        key(SDL_KEYDOWN, SDL_SCANCODE_F1, KMOD_NONE),
        key(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT),
    };
    for (const SDL_Event& e : events)
        push(e);
    // With true, key presses also produce character messages. The plain pumpAll() calls of the
    // test above expect key messages alone.
    pumpAll(true);

    std::string typed;
    std::string system;
    const auto& got = recordedMessages();
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Key messages, and the presses that type nothing, such as Shift and F1, are passed over
        // here.
        if (got[i].message != WM_CHAR && got[i].message != WM_SYSCHAR)
            continue;
        (got[i].message == WM_CHAR ? typed : system) += static_cast<char>(got[i].wParam);
        // Each character comes right after its key press, with the press's lParam.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(got[i - 1].message, got[i].message == WM_CHAR ? WM_KEYDOWN : WM_SYSKEYDOWN);
        EXPECT_EQ(got[i - 1].lParam, got[i].lParam);
    }
    // In order: Shift+A, A, Shift+1, Caps+A, Caps+Shift+A, Caps+1, Shift+semicolon. Caps Lock
    // turns letters round, and Shift undoes that, but the digit stays 1. X under Alt goes to the
    // other string, as a system character.
    EXPECT_EQ(typed, "Aa!Aa1:");
    EXPECT_EQ(system, "x");
}

TEST_F(DesktopEvents, KeyStateFollowsRetrievedMessages)
{
    // Both presses are queued before either is retrieved, so the checks after the first peek can
    // tell the state at retrieval from the state at arrival.
    push(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT | KMOD_CAPS));
    push(key(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_LSHIFT | KMOD_CAPS));
    MSG m;
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_SHIFT));
    // As of the Shift press: Q is not down yet.
    EXPECT_LT(getKeyState(VK_SHIFT), 0);
    // A key that is down reads negative. VK_SHIFT stands for either Shift key, while the left and
    // right codes are told apart.
    EXPECT_LT(getKeyState(VK_LSHIFT), 0);
    EXPECT_GE(getKeyState(VK_RSHIFT), 0);
    EXPECT_GE(getKeyState('Q'), 0);
    // The low bit is the toggle state. It is on because the event carries KMOD_CAPS; no Caps Lock
    // press was pushed.
    EXPECT_EQ(getKeyState(VK_CAPITAL) & 1, 1);

    ASSERT_TRUE(peekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_LT(getKeyState('Q'), 0);

    push(key(SDL_KEYUP, SDL_SCANCODE_Q, KMOD_NONE));
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_GE(getKeyState('Q'), 0);
    // No Shift release was pushed. Q's release reports KMOD_NONE, and that alone has to bring
    // Shift up and turn Caps Lock off.
    EXPECT_GE(getKeyState(VK_SHIFT), 0);
    EXPECT_EQ(getKeyState(VK_CAPITAL) & 1, 0);
}

// Posted keyboard and mouse messages count as typed: a posted Ctrl or Alt holds over the keys
// and desktop input that come before its posted key-up, and a posted move carries its buttons.
TEST_F(DesktopEvents, PostedInputHoldsItsModifiersAndButtonsUntilReleased)
{
    MSG m;
    postMessage(window, WM_KEYDOWN, VK_CONTROL, bits(0x001D0001));
    // Bit 24 in 0x01380001 marks the extended key, which makes this the right Alt; the Ctrl above
    // lacks the bit and counts as the left one. The checks on VK_LCONTROL and VK_RMENU rely on
    // this.
    postMessage(window, WM_KEYDOWN, VK_MENU, bits(0x01380001));
    postMessage(window, WM_KEYDOWN, 'S', bits(0x001F0001));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(peekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_LT(getKeyState('S'), 0);
    EXPECT_LT(getKeyState(VK_CONTROL), 0);
    EXPECT_LT(getKeyState(VK_LCONTROL), 0);
    EXPECT_LT(getKeyState(VK_RMENU), 0);
    EXPECT_GE(getKeyState(VK_SHIFT), 0);
    // The desktop, which has no modifier down, does not let go of them.
    push(key(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_NONE));
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_LT(getKeyState(VK_CONTROL), 0);
    EXPECT_LT(getKeyState(VK_MENU), 0);
    // Only Ctrl is released, under both its general and its left code. Alt has to stay down until
    // its own posted key-up.
    postMessage(window, WM_KEYUP, VK_CONTROL, bits(0xC01D0001));
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_GE(getKeyState(VK_CONTROL), 0);
    EXPECT_GE(getKeyState(VK_LCONTROL), 0);
    EXPECT_LT(getKeyState(VK_MENU), 0);
    postMessage(window, WM_KEYUP, VK_MENU, bits(0xC1380001));
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_GE(getKeyState(VK_MENU), 0);

    postMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    postMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 10));
    // The first peek takes the button press and the second the move, so m holds the move when it
    // is checked.
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_LT(getKeyState(VK_LBUTTON), 0);
    postMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(30, 10));
    ASSERT_TRUE(peekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_GE(getKeyState(VK_LBUTTON), 0);

    // The keys still down are let go, so that the tests after this one find none held.
    postMessage(window, WM_KEYUP, 'S', bits(0xC01F0001));
    push(key(SDL_KEYUP, SDL_SCANCODE_Q, KMOD_NONE));
    // Handles both releases in one go, since the state changes only as the messages are retrieved.
    pumpAll();
    EXPECT_GE(getKeyState('S'), 0);
    EXPECT_GE(getKeyState('Q'), 0);
}

// Posted key presses type as the desktop's do: each character comes right after its key press,
// ahead of the posted keys and buttons after it; other posted messages keep their places.
TEST_F(DesktopEvents, PostedKeysTypeEachCharacterBeforeTheKeysThatFollow)
{
    const struct {
        UINT message;
        WPARAM wParam;
    } posted[] = {{WM_KEYDOWN, 'J'},     {WM_KEYUP, 'J'},         {WM_USER, 0},          {WM_KEYDOWN, 'A'},
                  {WM_LBUTTONDOWN, 0}, {WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}};
    // The lParam has no scan code, only the repeat count and, for releases, bits 30 and 31. The
    // characters therefore have to come from the virtual key in wParam. Everything is posted
    // before the pump starts, so a character merely added at the end would land behind the later
    // keys.
    for (const auto& p : posted)
        postMessage(window, p.message, p.wParam, bits(p.message == WM_KEYUP ? 0xC0000001 : 1));
    pumpAll(true);

    std::vector<std::pair<UINT, WPARAM>> got;
    for (const RecordedMessage& m : recordedMessages())
        got.emplace_back(m.message, m.wParam);
    // Three presses give three characters, each directly behind its press; releases, the button
    // and WM_USER give none. Return types a carriage return.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'J'}, {WM_CHAR, 'j'},       {WM_KEYUP, 'J'},         {WM_USER, 0},
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'},       {WM_LBUTTONDOWN, 0},     {WM_KEYDOWN, VK_RETURN},
        {WM_CHAR, '\r'},   {WM_KEYUP, VK_RETURN}};
    EXPECT_EQ(got, expected);
}

TEST_F(DesktopEvents, CaptureTakesMouseMessagesInItsOwnCoordinates)
{
    const HWND child = createWindowEx(0, recordingClass(), nullptr, WS_CHILD | WS_VISIBLE, 100, 50, 200, 100, window,
                                      nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    setCapture(child);
    // The messages from creating the child and taking the capture are drained first, so that the
    // motion's message is the only one counted below.
    pumpAll();
    recordedMessages().clear();
    push(motion(110, 70, 0));
    pumpAll();
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].hwnd, child);
    // The child's corner lies at (100, 50) in the window, so the motion to (110, 70) reads (10,
    // 20) in the child.
    EXPECT_EQ(recordedMessages()[0].lParam, MAKELPARAM(10, 20));
    // The capture is let go before TearDown destroys the windows, so that no later test starts
    // with the mouse bound to this child.
    releaseCapture();
}

} // namespace
