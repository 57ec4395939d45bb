#pragma once
// The game's mouse pointer, drawn by the game. For now it keeps its position, shape and flags.

class Canvas;

class MousePointer {
public:
    void init(int centreX, int centreY, int bitmap);
    void update() {}
    void draw(Canvas&) {}
    void onMouseMove(int x, int y)
    {
        x_ = x;
        y_ = y;
    }

    int x() const { return x_; }
    int y() const { return y_; }
    int bitmap() const { return bitmap_; }

    bool windowHasCapture = false;
    bool hiddenByPointer = false;
    bool visible = true;

private:
    int x_ = 0;
    int y_ = 0;
    int bitmap_ = 0;
};
