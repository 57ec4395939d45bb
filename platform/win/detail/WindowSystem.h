#pragma once
// The windowing layer's shared state, for its own source files: the class and window registries,
// SDL start-up, the input state and the queue's entry points for the event pump. Main thread only
// unless marked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/InstanceLock.h"
#include "platform/win/WinTypes.h"
#include "platform/win/detail/DoubleClickTracker.h"

struct SDL_Window;

namespace win::detail {

struct WindowClass {
    WNDCLASSA record;          // lpszClassName and lpszMenuName point into the strings below
    std::string name;
    std::string menuName;
    ATOM atom = 0;
    int windowCount = 0;
    InstanceLock lock;         // "class-<name>", when no other process held it
};

struct WindowData {
    HWND handle = nullptr;
    WindowClass* windowClass = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;                 // parent client coordinates (child) or screen coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;     // WS_CHILD windows
    HWND owner = nullptr;      // top-level windows
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    std::vector<HWND> children;   // z-order, top first
    bool needsPaint = false;
    bool destroying = false;
    WNDPROC procedure = nullptr;   // a subclass procedure replacing the class's, or null
    HFONT font = nullptr;          // WM_SETFONT's; null: the layer's default face
    SDL_Window* sdl = nullptr;
    std::uint32_t sdlId = 0;
};

// Window registry. addWindow hands out the handle; eraseWindow frees the record.
HWND addWindow(std::unique_ptr<WindowData> window);
void eraseWindow(HWND window);
void raiseTopLevel(HWND window, bool toBottom);
WindowData* findWindow(HWND window);
// Any thread.
bool isLiveWindow(HWND window);
WindowData* findWindowBySdlId(std::uint32_t id);
// Top-level windows, z-order, top first.
const std::vector<HWND>& topLevelWindows();
// Screen position of the window's client origin.
POINT clientOrigin(const WindowData& window);
bool isEffectivelyVisible(const WindowData& window);

// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH on the window's title (Controls.cpp).
LRESULT windowTextMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts SDL video on first use; false when it cannot start (no display).
bool sdlVideoReady();
// The SDL video driver in use names a real desktop (not "offscreen" or "dummy").
bool sdlHasDesktop();
// Without a desktop, the display size Q7_HEADLESS_DISPLAY gives as "<width>x<height>" (640 x 480
// to 8192 x 8192 pixels), for headless runs at sizes beyond the driver's fixed mode; false when the
// variable is unset or malformed, or a desktop is in use.
bool headlessDisplaySize(int& width, int& height);

// Creates the desktop window of a top-level window when it has none (needs a display).
void createDesktopWindow(WindowData& window, bool openGl = false);
void destroyDesktopWindow(WindowData& window);
// Moves the window's desktop window to match its place and size (when it has one).
void syncDesktopWindow(WindowData& window);
// The SDL window reported a new place or size: store it and notify the window.
void desktopWindowMoved(WindowData& window, int x, int y);
void desktopWindowResized(WindowData& window, int width, int height);

// Input state shared by the event pump, the queue and Input.cpp.
struct InputState {
    HWND capture = nullptr;
    HWND active = nullptr;         // top-level window with the desktop's keyboard focus
    bool clipping = false;
    RECT clip{};
    POINT cursor{};                // last known cursor position, screen coordinates
    std::uint32_t buttonMask = 0;  // SDL buttons held, as of the last desktop event
    int mods = 0;                  // SDL key modifiers as of the last desktop event
    int displayCount = 0;          // showCursor's counter
    HCURSOR shape = nullptr;
    // Key states as of the last retrieved message: bit 0x80 down, bit 0x01 toggled.
    std::uint8_t keys[256] = {};
    // The SDL key modifiers of the last retrieved desktop input message.
    int retrievedMods = 0;
    // Shift, Ctrl and Alt keys (generic and sided virtual keys) held by a posted key-down until
    // their posted key-up.
    bool postedModifiers[256] = {};
    DoubleClickTracker clicks;
};
InputState& inputState();
// Shows or hides the desktop's cursor by showCursor's counter, once video runs.
void applyCursorVisibility();
// A retrieved input message updates the key states: a desktop message with the SDL modifiers it
// was made with (mods), a posted keyboard or mouse message (posted set, mods unused) with what its
// own parameters say. A posted Shift, Ctrl or Alt key-down holds its modifier over desktop input
// until its posted key-up.
void applyRetrievedInput(const MSG& message, int mods, bool posted = false);
// Capture and activation bookkeeping when a window goes away.
void forgetInputWindow(HWND window);

// Queue entry points.
// Appends a desktop input message (keyboard or mouse) made with these SDL modifiers.
void queueInput(const MSG& message, int mods);
// Appends a posted message from the pump (WM_CLOSE).
void queuePosted(const MSG& message);
// Drops every queued message for the window.
void dropMessagesFor(HWND window);
// Milliseconds for message time stamps.
DWORD messageClock();

// Moves pending SDL events into the queue (and sends the ones delivered synchronously).
void pumpDesktopEvents();

} // namespace win::detail
