// The event pump: SDL events become the window messages the callers read.

#include <SDL.h>

#include "platform/win/KeyboardHook.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/detail/EventTranslation.h"
#include "platform/win/detail/WindowSystem.h"

namespace win::detail {
namespace {

// True while pumpDesktopEvents runs, so that a nested call returns at once.
bool pumping = false;
// A quit request (SIGINT, SIGTERM, the desktop's own) that came before any window could take it;
// the first visible top-level window gets it as WM_CLOSE.
bool quitPending = false;

// The window an event belongs to: its SDL window, or for events without one the active window,
// else the topmost visible top-level window.
WindowData* eventWindow(Uint32 sdlWindowId)
{
    // An event that names an SDL window does not fall back to another one when the lookup fails.
    if (sdlWindowId != 0)
        return findWindowBySdlId(sdlWindowId);
    if (WindowData* active = findWindow(inputState().active))
        return active;
    for (HWND h : topLevelWindows()) {
        WindowData* w = findWindow(h);
        if (w && (w->style & WS_VISIBLE))
            return w;
    }
    return nullptr;
}

// Stamps the message with the clock and the cursor as they are now, so mouseTarget has to update
// the cursor before a mouse message is built.
MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{window, message, wParam, lParam, messageClock(), inputState().cursor};
}

void keyEvent(const SDL_KeyboardEvent& e)
{
    InputState& s = inputState();
    // Stored before any early return, so later mouse messages carry the right modifiers even if no
    // window takes this key.
    s.mods = e.keysym.mod;
    const WindowData* w = eventWindow(e.windowID);
    if (!w)
        return;
    const KeyInfo key = keyForScancode(e.keysym.scancode, (e.keysym.mod & KMOD_NUM) != 0);
    // Keys without a virtual key code produce no message and never reach the hook.
    if (key.vk == 0)
        return;
    const bool pressed = e.type == SDL_KEYDOWN;
    const UINT message = keyMessage(key.vk, pressed, e.keysym.mod);
    if (keyboardHookSet()) {
        // The hooked game keeps the keyboard from the desktop while its window has it.
        if (SDL_Window* sdlWindow = SDL_GetWindowFromID(e.windowID); sdlWindow && !SDL_GetWindowKeyboardGrab(sdlWindow))
            SDL_SetWindowKeyboardGrab(sdlWindow, SDL_TRUE);
        // Releasing an extended key with Alt held sets all three bits.
        const DWORD flags = (key.extended ? LLKHF_EXTENDED : 0u) | ((e.keysym.mod & KMOD_ALT) ? LLKHF_ALTDOWN : 0u) |
                            (pressed ? 0u : LLKHF_UP);
        // A swallowed key is not queued, so no window procedure sees it.
        if (keyboardHookSwallows(message, static_cast<DWORD>(key.vk), static_cast<DWORD>(key.scanCode), flags,
                                 messageClock()))
            return;
    }
    const LPARAM lParam = keyLParam(key, pressed, e.repeat != 0, (e.keysym.mod & KMOD_ALT) != 0);
    queueInput(makeMessage(w->handle, message, static_cast<WPARAM>(key.vk), lParam), s.mods);
}

// The window that gets a mouse event at (x, y) of the SDL window, and the client coordinates
// there. Updates the cursor position.
WindowData* mouseTarget(Uint32 sdlWindowId, int x, int y, POINT* client)
{
    InputState& s = inputState();
    WindowData* w = eventWindow(sdlWindowId);
    // The event's coordinates belong to its own window, so the screen position is worked out
    // before a capture can replace w. With origin 100, 50 an event at 5, 5 puts the cursor at 105,
    // 55; a capturing window with origin 200, 50 then gets -95, 5.
    if (w) {
        const POINT origin = clientOrigin(*w);
        s.cursor = POINT{origin.x + x, origin.y + y};
    }
    if (WindowData* capture = findWindow(s.capture))
        w = capture;
    if (!w)
        return nullptr;
    const POINT origin = clientOrigin(*w);
    *client = POINT{s.cursor.x - origin.x, s.cursor.y - origin.y};
    return w;
}

// A mouse message at client coordinates, with the buttons and modifiers held now.
void queueMouse(const WindowData& window, UINT message, POINT client)
{
    const InputState& s = inputState();
    queueInput(makeMessage(window.handle, message, mouseKeyBits(s.buttonMask, s.mods), MAKELPARAM(client.x, client.y)),
               s.mods);
}

void motionEvent(const SDL_MouseMotionEvent& e)
{
    InputState& s = inputState();
    // SDL also makes mouse events out of touches; these are left out here and in the other mouse
    // handlers.
    if (e.which == SDL_TOUCH_MOUSEID)
        return;
    // Motion events carry the full button state, so this also corrects a mask that missed a press
    // or release.
    s.buttonMask = e.state;
    POINT client;
    const WindowData* w = mouseTarget(e.windowID, e.x, e.y, &client);
    if (w)
        queueMouse(*w, WM_MOUSEMOVE, client);
}

void buttonEvent(const SDL_MouseButtonEvent& e)
{
    InputState& s = inputState();
    if (e.which == SDL_TOUCH_MOUSEID)
        return;
    const bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
    // Changed before the window is looked up, so the mask stays right without a target, and a
    // press message already includes its own button.
    if (pressed)
        s.buttonMask |= SDL_BUTTON(e.button);
    else
        s.buttonMask &= ~SDL_BUTTON(e.button);
    POINT client;
    const WindowData* w = mouseTarget(e.windowID, e.x, e.y, &client);
    if (!w)
        return;
    bool doubleClick = false;
    // Buttons that have no message stay out of the click tracking. Presses are recorded even for
    // classes without CS_DBLCLKS, with that fact passed along.
    if (pressed && mouseButtonMessage(e.button, true, false) != 0) {
        const bool takes = (w->windowClass->record.style & CS_DBLCLKS) != 0;
        doubleClick = s.clicks.press(w->handle, e.button, client.x, client.y, messageClock(), takes);
    }
    const UINT message = mouseButtonMessage(e.button, pressed, doubleClick);
    if (message != 0)
        queueMouse(*w, message, client);
}

void wheelEvent(const SDL_MouseWheelEvent& e)
{
    InputState& s = inputState();
    if (e.which == SDL_TOUCH_MOUSEID)
        return;
    // SDL reports flipped scrolling with the opposite sign, which is undone here. A purely
    // horizontal scroll leaves 0 notches and sends nothing.
    const int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    const WindowData* w = eventWindow(e.windowID);
    if (!w || notches == 0)
        return;
    if (const WindowData* capture = findWindow(s.capture))
        w = capture;
    const int delta = notches * WHEEL_DELTA;
    // The low word holds buttons and modifiers, the high word the signed distance. One notch back
    // is -120, or 0xFF88 in 16 bits; without the cast to an unsigned 16-bit value the sign would
    // spread into the bits above.
    const WPARAM wParam = (mouseKeyBits(s.buttonMask, s.mods) & 0xFFFF) |
                          (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16);
    // Wheel messages carry screen coordinates, unlike the other mouse messages, which use client
    // coordinates.
    queueInput(makeMessage(w->handle, WM_MOUSEWHEEL, wParam, MAKELPARAM(s.cursor.x, s.cursor.y)), s.mods);
}

void windowEvent(const SDL_WindowEvent& e)
{
    WindowData* w = eventWindow(e.windowID);
    if (!w)
        return;
    // Kept as a handle because a procedure called below may destroy the window; sendMessage then
    // answers 0 for the remaining messages.
    const HWND window = w->handle;
    InputState& s = inputState();
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (s.active == window)
            return;
        // Set before the messages go out, so getActiveWindow already answers this window inside
        // their handlers.
        s.active = window;
        raiseTopLevel(window, false);
        sendMessage(window, WM_ACTIVATEAPP, TRUE, 0);
        sendMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
        sendMessage(window, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // If another window has become active in the meantime, its entry must stay. The messages
        // about the loss are sent either way.
        if (s.active == window)
            s.active = nullptr;
        sendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
        sendMessage(window, WM_ACTIVATEAPP, FALSE, 0);
        sendMessage(window, WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Queued rather than sent, so the window is not closed in the middle of the pump but when
        // the caller handles the message.
        queuePosted(makeMessage(window, WM_CLOSE, 0, 0));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        desktopWindowResized(*w, e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_MOVED:
        desktopWindowMoved(*w, e.data1, e.data2);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        w->needsPaint = true;
        break;
    default:
        break;
    }
}

void translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        keyEvent(e.key);
        break;
    case SDL_MOUSEMOTION:
        motionEvent(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        buttonEvent(e.button);
        break;
    case SDL_MOUSEWHEEL:
        wheelEvent(e.wheel);
        break;
    case SDL_WINDOWEVENT:
        windowEvent(e.window);
        break;
    case SDL_QUIT:
        // Only noted here; pumpDesktopEvents turns it into WM_CLOSE after the loop. Several
        // requests before that become one.
        quitPending = true;
        break;
    default:
        break;
    }
}

} // namespace

void pumpDesktopEvents()
{
    // A window procedure called from here may look at the queue again; the outer call finishes
    // the events.
    if (pumping || !SDL_WasInit(SDL_INIT_EVENTS))
        return;
    pumping = true;
    SDL_PumpEvents();
    SDL_Event e;
    // Takes one event at a time, so events added by a procedure during the loop are handled in the
    // same run.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        translate(e);
    // Without a window to take it the request stays pending, and each later pump tries again.
    if (quitPending) {
        if (const WindowData* w = eventWindow(0)) {
            queuePosted(makeMessage(w->handle, WM_CLOSE, 0, 0));
            quitPending = false;
        }
    }
    pumping = false;
}

} // namespace win::detail
