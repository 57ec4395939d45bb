#pragma once
// The display a movie plays on: its own DirectDraw object on the game window, switched to
// 640x480 at the depth it found, with a primary flipping chain into whose back buffer each frame
// is written (black outside the frame's band) and then shown.

#include "platform/win/WinTypes.h"

#include <cstdint>

namespace gfx {
class DirectDraw;
class Surface;
}

class MovieScreen {
public:
    MovieScreen() = default;
    ~MovieScreen();
    MovieScreen(const MovieScreen&) = delete;
    MovieScreen& operator=(const MovieScreen&) = delete;

    // Takes the window in exclusive mode at 640x480; false, after its message box, when a step
    // fails (the window is given back first).
    bool open(win::HWND window);
    // Restores the display mode and the normal cooperative level; nothing when not open.
    void close();
    bool isOpen() const { return directDraw_ != nullptr; }
    // Shows a frame (0x00RRGGBB, width x height) at (left, top); false when not open or a call failed.
    bool present(const std::uint32_t* pixels, int width, int height, int left, int top);
    // The shown pixel at (x, y) as 0x00RRGGBB; 0 when not open.
    std::uint32_t shownPixel(int x, int y);

    static constexpr int Width = 640;
    static constexpr int Height = 480;

private:
    void release();

    win::HWND window_ = nullptr;
    gfx::DirectDraw* directDraw_ = nullptr;
    gfx::Surface* primary_ = nullptr;
    gfx::Surface* back_ = nullptr;
};
