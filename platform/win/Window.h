#pragma once
// Window classes and windows. A window handle is an opaque number that is never reused within a
// run; a handle of a destroyed window is simply invalid (isWindow answers FALSE). Messages are
// delivered through the window procedure of the window's class. Top-level windows get a window
// on the desktop when they are first shown (a WS_POPUP window is borderless); child windows exist
// only in the layer. Without a display every window still exists and works, without a desktop
// window. Main thread only, except postMessage (MessageQueue.h).

#include "platform/win/WinTypes.h"

namespace win {

// Registers a class under its name (names compare ignoring case). Answers the class atom, or 0
// when the record has no name or procedure or a class of that name is registered already.
// A registered class also holds the per-user lock "class-<name>" for the rest of the process (see
// findWindowClassRunning).
ATOM registerClass(const WNDCLASSA& windowClass);
// FALSE when no such class exists or a window of the class still exists.
BOOL unregisterClass(const char* className, HINSTANCE instance);
// True when a class of that name is registered in this process, or another process of this user
// holds its lock (another running copy of the program).
bool findWindowClassRunning(const char* className);

// Sends WM_CREATE (lParam: a CREATESTRUCTA) before it returns; a procedure answering -1 makes
// the creation fail (the window gets WM_DESTROY and the result is null). CW_USEDEFAULT places an
// overlapped window at a default position and size, other windows at 0. Null on an unknown class,
// or a WS_CHILD window without a valid parent.
HWND createWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Destroys the window's owned windows first, then sends WM_DESTROY to the window and then to its
// children (parents before children), then invalidates all of their handles. Capture is released
// and messages still queued for the windows are dropped.
BOOL destroyWindow(HWND window);
BOOL isWindow(HWND window);
BOOL isWindowVisible(HWND window);

// Calls the window procedure now; 0 for an invalid window.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CLOSE destroys the window; WM_PAINT validates it; WM_WINDOWPOSCHANGED sends WM_MOVE and
// WM_SIZE for what changed; everything else answers 0.
LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// SW_HIDE hides, the other commands show. Answers whether the window was visible before.
BOOL showWindow(HWND window, int command);
// Sends WM_PAINT now when the window needs painting.
BOOL updateWindow(HWND window);
// Marks the window as painted (what BeginPaint and EndPaint do to the update region).
BOOL validateWindow(HWND window);
// Marks the window as needing WM_PAINT.
BOOL invalidateWindow(HWND window);

// Screen coordinates of the whole window. Windows have no non-client area here, so the client
// rectangle is (0, 0, width, height).
BOOL getWindowRect(HWND window, RECT* rect);
BOOL getClientRect(HWND window, RECT* rect);
// Position in the parent's client coordinates for a child window, screen coordinates otherwise.
// A change of place or size sends WM_WINDOWPOSCHANGED.
BOOL moveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The parent of a child window or the owner of a top-level window.
HWND getParent(HWND window);
// The topmost child of parent, or the topmost top-level window for a null parent.
HWND getTopWindow(HWND parent);
// The top-level window that has the keyboard focus of the desktop, or null.
HWND getActiveWindow();

// Pixel size of the desktop; 640 x 480 without a display.
SIZE getDisplaySize();
int getSystemMetrics(int index);

} // namespace win
