#pragma once
// A bare full-screen-style window for running the Glide back end on its own: a pop-up window of
// the given class name and size with a black background and the cursor hidden. Closing it keeps
// the cursor inside its rectangle and destroys it; destroying it posts the quit message.

#include "platform/win/WinTypes.h"

// Registers the class (once per name) and creates and shows the window, maximised when asked.
// Null when the class cannot be registered or the window cannot be made.
win::HWND openGlideDebugWindow(const char* name, int width, int height, bool maximised);
