#pragma once
// Draws the layer's dialogs, the controls of other windows (bars) and pop-up text windows
// (tooltips) with Dear ImGui over the current OpenGL context, and turns the pointer's clicks on
// them into what the controls do (button clicks, list picks, typed text, scroll positions). Without
// a current OpenGL context the frame is laid out but not rendered, so everything can be checked
// headless. Main thread only.

#include "platform/win/ControlTypes.h"

namespace win {

struct PeripheryFrame {
    int windows = 0;     // dialogs, bar overlays and pop-ups laid out
    int controls = 0;    // controls drawn
    int vertices = 0;    // vertices produced
    bool rendered = false;
};

// True when a dialog, a window with controls or a pop-up text window is visible.
bool hasPeripheryToPaint();
// The pointer as the painter sees it: screen position and left button.
struct PeripheryPointer {
    int x = 0;
    int y = 0;
    bool down = false;
};

// Lays out and (with a current context) renders one frame over a width x height target, with the
// layer's pointer, or the one given.
PeripheryFrame paintPeriphery(int width, int height, const PeripheryPointer* pointer = nullptr);
// Releases the painter's GUI context and GL objects (with the context that made them current).
void shutdownPeriphery();
// The fill colour of a pop-up text window, 0x00BBGGRR; white unless set.
void setWindowFill(HWND window, COLORREF colour);

} // namespace win
