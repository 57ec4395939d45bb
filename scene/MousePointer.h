#pragma once
// The game's own mouse pointer: a frame of the pointer bitmap drawn at the mouse position, its hot
// spot on that position, while the player uses a free cursor.

#include <cstdint>
#include <vector>

#include "platform/win/WinTypes.h"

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
    // The window's mouse move: the mouse is captured for the window while the pointer is not
    // shown; inside the client area the position is stored (and the pointer shown), outside the
    // capture is released. False when outside.
    bool onMouseMove(win::HWND window, int x, int y);
    // Outside the free cursor the pointer is no longer drawn.
    void update();
    // Draws the current frame with its hot spot on the position, when shown.
    void draw(Canvas& target);

    // The frame facing (dx, dy) from the centre: one of 32 directions (0 up, clockwise) plus 32 per
    // distance band.
    static int frameForOffset(int dx, int dy);

    // The animation steps. Frames 0 to 95 face one of 32 directions in one of three distance
    // bands; from 96 on lie the fixed runs and the random run.
    static constexpr int RunCount = 6;
    static constexpr int RandomRunStart = 111;
    // One step toward the target direction frame: a band at a time (32 frames), then a direction
    // at a time the shorter way about the circle (backward when forward takes more than 15 steps).
    // Answers the new frame.
    int turnToward(int target);
    // Starts fixed run 0..5 (96-100, 101-102, 103-108, 109-113, 114-117, 118-119) or a random run
    // of frames from 111 upward, at its first frame.
    void startRun(int run);
    void startRandomRun();
    // One frame on along the run; false (the frame staying on the run's last) once it has ended or
    // when no run plays.
    bool stepRun();
    bool inRun() const { return runLast_ >= 0; }

    // The animation's command codes 0..13, kept as its state until the next command: 0-5 play
    // fixed run 0-5 once, 6 plays a random run, 7 keeps turning toward the direction of the
    // tracked position from the centre; 8-13 are accepted and change no frame. The idle state
    // (after initialisation and after a run ends) is 14.
    static constexpr int CommandCount = 14;
    static constexpr int IdleState = 14;
    static constexpr int TrackCommand = 7;
    // Stores the code as the state, its work starting with the next step; false and nothing
    // changed for a code outside 0..13.
    bool command(int code);
    int state() const { return state_; }
    // One step of the current state. Unless locked, the tracked position is first taken from
    // the mouse position.
    void animate();
    int trackedX() const { return trackX_; }
    int trackedY() const { return trackY_; }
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
    int state_ = IdleState;
    bool started_ = false;   // the current state's first step has run
    int trackX_ = 0;
    int trackY_ = 0;
    int targetFrame_ = 0;
    int restFrame_ = 0;
    bool shown_ = false;
    int runLast_ = -1;
};
