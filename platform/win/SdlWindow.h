#pragma once
// For the other parts of the platform layer: the desktop window behind a top-level window.

#include "platform/win/WinTypes.h"

struct SDL_Window;

namespace win {

// Null for a child window, a window never shown, or without a display.
SDL_Window* sdlWindowOf(HWND window);

// The desktop window of a top-level window, able to take an OpenGL context: desktop windows are
// made without OpenGL, so the first call replaces the window's desktop window by one with it
// (same place, size and visibility; the old SDL_Window is gone). Null when OpenGL or the display
// is not available; the window then keeps a desktop window without OpenGL.
SDL_Window* sdlOpenGlWindowOf(HWND window);

// Whether windows show on a display: false headless (the offscreen or dummy video driver) or
// without video.
bool hasDisplay();

} // namespace win
