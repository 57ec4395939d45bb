#pragma once
// The game's own mouse pointer: a frame of the pointer bitmap drawn at the mouse position, its hot
// spot on that position, while the player uses a free cursor.

#include <cstdint>
#include <vector>

class Canvas;
struct Rect;

class MousePointer {
public:
    static constexpr int PointerBitmap = 512;
    static constexpr int RestFrame = 29;

    // Sets the centre, reads the pointer bitmap of the current bitmap manager and starts at the
    // rest frame.
    void init(int centreX, int centreY, int bitmap = PointerBitmap);
    // Frame 119 for 1, 100 for 2, 93 for 3, 101 for 4, the rest frame otherwise.
    void setPointerType(int type);
    // Inside the client rectangle the position is stored and the pointer shown; outside it is
    // hidden. False when outside.
    bool onMouseMove(int x, int y, const Rect& client);
    void onMouseMove(int x, int y)
    {
        x_ = x;
        y_ = y;
    }
    // Outside the free cursor the pointer is no longer drawn.
    void update();
    // Draws the current frame with its hot spot on the position, when shown.
    void draw(Canvas& target);

    // The frame facing (dx, dy) from the centre: one of 32 directions (0 up, clockwise) plus 32 per
    // distance band.
    static int frameForOffset(int dx, int dy);

    int x() const { return x_; }
    int y() const { return y_; }
    int bitmap() const { return bitmap_; }
    int currentFrame() const { return frame_; }
    bool shown() const { return shown_; }

    bool windowHasCapture = false;
    bool hiddenByPointer = false;
    bool visible = true;
    int cursorMode = 0;      // 1 while the free cursor is in use
    int locked = 0;

private:
    int x_ = 0;
    int y_ = 0;
    int centreX_ = 320;
    int centreY_ = 240;
    int bitmap_ = 0;
    std::vector<std::uint8_t> pointer_;
    int frame_ = RestFrame;
    int state_ = 0;
    int targetFrame_ = 0;
    int restFrame_ = 0;
    bool shown_ = false;
};
