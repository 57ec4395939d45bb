/*
 * Keeps the mouse cursor, capture and key state that callers ask for, and passes cursor changes on
 * to SDL while its video part runs. Everything is held in the single InputState behind
 * inputState(), so without video the calls still work on the stored values. applyRetrievedInput
 * updates the key table from the message it is given, and getKeyState reads that table rather than
 * the keyboard. Positions are screen coordinates and become window coordinates only where an SDL
 * window call needs them. setCapture and releaseCapture store the new state before they notify the
 * window that lost capture, because its handler may call back in here.
 */
#include "platform/win/Input.h"

#include <algorithm>

#include <SDL.h>

#include "platform/win/Window.h"
#include "platform/win/detail/WindowSystem.h"

namespace win {
namespace {

// Paired by position with systemCursorShapes: both arrays need the same order and length.
constexpr int systemCursorIds[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS};
constexpr SDL_SystemCursor systemCursorShapes[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_IBEAM,
                                                   SDL_SYSTEM_CURSOR_WAIT, SDL_SYSTEM_CURSOR_CROSSHAIR};

// Each SDL cursor is made on first use and then reused. A failed creation leaves the slot null, so
// the next call tries again.
SDL_Cursor* desktopCursor(HCURSOR cursor)
{
    static SDL_Cursor* made[std::size(systemCursorIds)] = {};
    const auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor));
    for (std::size_t i = 0; i < std::size(systemCursorIds); ++i) {
        if (systemCursorIds[i] == id) {
            if (!made[i])
                made[i] = SDL_CreateSystemCursor(systemCursorShapes[i]);
            return made[i];
        }
    }
    return nullptr;
}

bool videoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

POINT clampToClip(POINT p)
{
    const detail::InputState& s = detail::inputState();
    if (s.clipping) {
        // Right and bottom are exclusive: a clip from 100 to 200 allows 100 to 199. The max keeps
        // the upper bound from falling below the lower one when the rectangle is empty, which
        // std::clamp does not allow.
        p.x = std::clamp<LONG>(p.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
        p.y = std::clamp<LONG>(p.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
    }
    return p;
}

// The desktop window that holds the point, or the active one.
detail::WindowData* desktopWindowAt(POINT p)
{
    for (HWND h : detail::topLevelWindows()) {
        detail::WindowData* w = detail::findWindow(h);
        // Where windows overlap, the first in topLevelWindows order wins.
        if (w && w->sdl && p.x >= w->x && p.x < w->x + w->width && p.y >= w->y && p.y < w->y + w->height)
            return w;
    }
    detail::WindowData* active = detail::findWindow(detail::inputState().active);
    return active && active->sdl ? active : nullptr;
}

// Bit 7 of a key's byte means down and bit 0 means toggled on; setKey and setToggle each leave the
// other's bit alone.
void setKey(std::uint8_t* keys, int vk, bool down)
{
    keys[vk] = static_cast<std::uint8_t>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
}

void setToggle(std::uint8_t* keys, int vk, bool on)
{
    keys[vk] = static_cast<std::uint8_t>(on ? (keys[vk] | 0x01) : (keys[vk] & ~0x01));
}

} // namespace

namespace detail {

InputState& inputState()
{
    static InputState state;
    return state;
}

void applyCursorVisibility()
{
    // Without video only the counter changes; calling this again once video runs brings the
    // desktop into line.
    if (videoRunning())
        SDL_ShowCursor(inputState().displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

// Folds one message into the key table. The key or button it names is set first, then the
// modifiers and locks are rewritten from the desktop state, so that last step has the final say on
// them.
void applyRetrievedInput(const MSG& message, int mods, bool posted)
{
    InputState& s = inputState();
    std::uint8_t* keys = s.keys;
    const UINT m = message.message;
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) {
        const int vk = static_cast<int>(message.wParam & 0xFF);
        const auto bits = static_cast<std::uint32_t>(message.lParam);
        // In a key message's lParam, bit 31 is set on release and bit 30 when the key was already
        // down, which marks an auto-repeat.
        const bool down = (bits & (1u << 31)) == 0;
        const bool fresh = down && (bits & (1u << 30)) == 0;
        const bool extended = (bits & (1u << 24)) != 0;
        // Only a first press flips the toggle bit, so holding a key does not make it flicker. For
        // the lock keys the desktop's state replaces this below.
        if (fresh && (keys[vk] & 0x80) == 0)
            keys[vk] ^= 0x01;
        setKey(keys, vk, down);
        int sided = -1;
        // Shift's sides differ by scan code, 0x36 being the right one: an lParam of 0x00360001
        // gives VK_RSHIFT. Control and Alt differ by the extended bit.
        if (vk == VK_SHIFT)
            sided = ((bits >> 16) & 0xFF) == 0x36 ? VK_RSHIFT : VK_LSHIFT;
        else if (vk == VK_CONTROL)
            sided = extended ? VK_RCONTROL : VK_LCONTROL;
        else if (vk == VK_MENU)
            sided = extended ? VK_RMENU : VK_LMENU;
        if (sided >= 0)
            setKey(keys, sided, down);
        // The desktop knows nothing of posted keys, so a posted modifier is remembered here;
        // otherwise the loop below would release it at once. Other keys just store false.
        if (posted) {
            bool& held = s.postedModifiers[vk];
            held = down && (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT || vk == VK_RSHIFT
                            || vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU);
            if (sided >= 0)
                s.postedModifiers[sided] = down;
        }
    } else if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) {
        // The wheel message carries its rotation in the high word and the button flags in the low
        // one.
        const WPARAM held = m == WM_MOUSEWHEEL ? (message.wParam & 0xFFFF) : message.wParam;
        // Buttons follow the flags, not the kind of message: any message in this range without
        // MK_LBUTTON marks the left button as up.
        setKey(keys, VK_LBUTTON, (held & MK_LBUTTON) != 0);
        setKey(keys, VK_RBUTTON, (held & MK_RBUTTON) != 0);
        setKey(keys, VK_MBUTTON, (held & MK_MBUTTON) != 0);
    } else if (posted) {
        return;
    }
    // A posted message brings no desktop modifiers of its own, so the last retrieved ones stay in
    // use.
    if (!posted)
        s.retrievedMods = mods;
    // The modifiers and lock keys are the desktop's, and a modifier a posted key-down holds.
    static constexpr struct {
        int vk;
        int mod;
    } modifiers[] = {{VK_SHIFT, KMOD_SHIFT},    {VK_LSHIFT, KMOD_LSHIFT},     {VK_RSHIFT, KMOD_RSHIFT},
                     {VK_CONTROL, KMOD_CTRL},   {VK_LCONTROL, KMOD_LCTRL},    {VK_RCONTROL, KMOD_RCTRL},
                     {VK_MENU, KMOD_ALT},       {VK_LMENU, KMOD_LALT},        {VK_RMENU, KMOD_RALT}};
    // After a posted VK_CONTROL key-down with no desktop modifiers, VK_CONTROL stays down through
    // postedModifiers until a posted key-up clears it.
    for (const auto& modifier : modifiers)
        setKey(keys, modifier.vk, (s.retrievedMods & modifier.mod) != 0 || s.postedModifiers[modifier.vk]);
    setToggle(keys, VK_CAPITAL, (s.retrievedMods & KMOD_CAPS) != 0);
    setToggle(keys, VK_NUMLOCK, (s.retrievedMods & KMOD_NUM) != 0);
    setToggle(keys, VK_SCROLL, (s.retrievedMods & KMOD_SCROLL) != 0);
}

// Drops the stored references to a window, so that capture and activation no longer name it.
// Unlike releaseCapture, it sends no WM_CAPTURECHANGED.
void forgetInputWindow(HWND window)
{
    InputState& s = inputState();
    if (s.capture == window) {
        s.capture = nullptr;
        if (videoRunning())
            SDL_CaptureMouse(SDL_FALSE);
    }
    if (s.active == window)
        s.active = nullptr;
}

} // namespace detail

int showCursor(BOOL show)
{
    detail::InputState& s = detail::inputState();
    // Calls add up: two hides take the counter from 0 to -2, and two shows are needed before the
    // cursor appears again.
    s.displayCount += show ? 1 : -1;
    detail::applyCursorVisibility();
    return s.displayCount;
}

BOOL clipCursor(const RECT* rect)
{
    detail::InputState& s = detail::inputState();
    // Which window was confined before is not recorded, so the limit is lifted from all of them.
    for (HWND h : detail::topLevelWindows()) {
        detail::WindowData* w = detail::findWindow(h);
        if (w && w->sdl)
            SDL_SetWindowMouseRect(w->sdl, nullptr);
    }
    if (!rect) {
        s.clipping = false;
        return TRUE;
    }
    s.clipping = true;
    // Swapped edges are put in order, since clampToClip relies on left not exceeding right.
    s.clip = RECT{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                  std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    s.cursor = clampToClip(s.cursor);
    // The desktop confines the cursor to a rectangle of one window: the part of the clip
    // rectangle inside the window that holds it.
    const POINT centre{(s.clip.left + s.clip.right) / 2, (s.clip.top + s.clip.bottom) / 2};
    if (detail::WindowData* w = desktopWindowAt(centre)) {
        // For a window at x 100 with width 640 and a clip from 50 to 300, left is 100 - 100 = 0
        // and right is 300 - 100 = 200.
        const int left = std::max<int>(s.clip.left, w->x) - w->x;
        const int top = std::max<int>(s.clip.top, w->y) - w->y;
        const int right = std::min<int>(s.clip.right, w->x + w->width) - w->x;
        const int bottom = std::min<int>(s.clip.bottom, w->y + w->height) - w->y;
        // desktopWindowAt may fall back to the active window, which need not overlap the clip;
        // then SDL gets no limit, but setCursorPos still clamps.
        if (right > left && bottom > top) {
            const SDL_Rect area{left, top, right - left, bottom - top};
            SDL_SetWindowMouseRect(w->sdl, &area);
        }
    }
    return TRUE;
}

BOOL getClipCursor(RECT* rect)
{
    if (!rect)
        return FALSE;
    const detail::InputState& s = detail::inputState();
    if (s.clipping) {
        *rect = s.clip;
    } else {
        const SIZE display = getDisplaySize();
        *rect = RECT{0, 0, display.cx, display.cy};
    }
    return TRUE;
}

BOOL getCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    detail::InputState& s = detail::inputState();
    // Without a real desktop the last stored position is the answer.
    if (videoRunning() && detail::sdlHasDesktop()) {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        s.cursor = POINT{x, y};
    }
    *point = s.cursor;
    return TRUE;
}

BOOL setCursorPos(int x, int y)
{
    detail::InputState& s = detail::inputState();
    s.cursor = clampToClip(POINT{x, y});
    if (videoRunning() && detail::sdlHasDesktop()) {
        // A nonzero result means the global warp failed, so the same point is tried relative to a
        // window.
        if (SDL_WarpMouseGlobal(s.cursor.x, s.cursor.y) != 0) {
            if (detail::WindowData* w = desktopWindowAt(s.cursor))
                SDL_WarpMouseInWindow(w->sdl, s.cursor.x - w->x, s.cursor.y - w->y);
        }
    }
    return TRUE;
}

HWND setCapture(HWND window)
{
    detail::InputState& s = detail::inputState();
    // A null or unknown window leaves the present capture as it was; releasing takes
    // releaseCapture.
    if (!detail::findWindow(window))
        return nullptr;
    const HWND previous = s.capture;
    s.capture = window;
    if (videoRunning())
        SDL_CaptureMouse(SDL_TRUE);
    // Capturing again with the same window sends it nothing.
    if (previous && previous != window)
        sendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL releaseCapture()
{
    detail::InputState& s = detail::inputState();
    const HWND previous = s.capture;
    // Cleared before the message goes out, so a handler that calls releaseCapture again finds no
    // window and the calls do not recurse.
    s.capture = nullptr;
    if (videoRunning())
        SDL_CaptureMouse(SDL_FALSE);
    if (previous)
        sendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND getCapture() { return detail::inputState().capture; }

SHORT getKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    const std::uint8_t k = detail::inputState().keys[virtualKey];
    // Bit 15 is the sign of a SHORT, so a key that is down gives a negative value: 0x81 becomes
    // 0x8001.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

HCURSOR loadCursor(HINSTANCE instance, int id)
{
    if (instance)
        return nullptr;
    // The handle is the id itself cast to a pointer, which desktopCursor casts back; nothing is
    // allocated, so there is nothing to free.
    for (int known : systemCursorIds) {
        if (known == id)
            return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id));
    }
    return nullptr;
}

HCURSOR setCursor(HCURSOR cursor)
{
    detail::InputState& s = detail::inputState();
    const HCURSOR previous = s.shape;
    s.shape = cursor;
    if (cursor && videoRunning()) {
        // A handle that matches no system id is still stored as the current shape, but SDL's
        // cursor stays unchanged.
        if (SDL_Cursor* c = desktopCursor(cursor))
            SDL_SetCursor(c);
    }
    return previous;
}

HCURSOR getCursor() { return detail::inputState().shape; }

} // namespace win
