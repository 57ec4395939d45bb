/*
 * Keeps the pointer's position and picks which frame of its bitmap is drawn there. Mouse moves set
 * the position and visibility, while command stores a state that animate works off one step per
 * call, either playing a run of frames or turning toward the tracked position. Both write the same
 * frame number, which draw reads; runLast_ marks a run in progress, and turning cancels it.
 */
#include "scene/MousePointer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "core/Canvas.h"
#include "core/Random.h"
#include "core/Rect.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "scene/BitmapManager.h"
#include "scene/StoredBitmap.h"

void MousePointer::init(int centreX, int centreY, int bitmap)
{
    x_ = centreX_ = centreX;
    y_ = centreY_ = centreY;
    bitmap_ = bitmap;
    pointer_ = currentBitmapManager ? currentBitmapManager->readBitmap(bitmap) : std::vector<std::uint8_t>{};
    frame_ = RestFrame;
    state_ = IdleState;
    started_ = false;
    trackX_ = x_;
    trackY_ = y_;
    targetFrame_ = restFrame_ = 120;
}

void MousePointer::setPointerType(int type)
{
    switch (type) {
    case 1: frame_ = 119; break;
    case 2: frame_ = 100; break;
    case 3: frame_ = 93; break;
    case 4: frame_ = 101; break;
    default: frame_ = RestFrame; break;
    }
}

bool MousePointer::onMouseMove(int x, int y, const Rect& client)
{
    // All four edges count as inside, which is why the window overload passes right - 1 and bottom
    // - 1: a client area 640 wide covers 0 to 639.
    const bool inside = x >= client.left && x <= client.right && y >= client.top && y <= client.bottom;
    if (inside) {
        x_ = x;
        y_ = y;
    }
    shown_ = inside;
    return inside;
}

bool MousePointer::onMouseMove(win::HWND window, int x, int y)
{
    // Capture keeps moves arriving after the mouse leaves the window, so the leaving move can hide
    // the pointer and release it.
    if (!shown_)
        win::setCapture(window);
    win::RECT client;
    if (!win::getClientRect(window, &client) || !onMouseMove(x, y, Rect(client.left, client.top, client.right - 1,
                                                                        client.bottom - 1))) {
        shown_ = false;
        win::releaseCapture();
        return false;
    }
    return true;
}

void MousePointer::update()
{
    if (cursorMode != 1)
        shown_ = false;
}

void MousePointer::draw(Canvas& target)
{
    if (!shown_)
        return;
    // Frames past the bitmap's count read its first frame.
    target.drawSprite(StoredBitmap::frame(pointer_, frame_), x_, y_);
}

// For (10, -10) the ratio is 65536 and four thresholds lie above it, giving direction 4. A zero
// offset gives frame 0.
int MousePointer::frameForOffset(int dx, int dy)
{
    // Within each quarter turn the count of thresholds not below the ratio of the offsets, the
    // ratio falling as the direction turns clockwise.
    static const auto thresholds = [] {
        std::array<std::int64_t, 8> t{};
        // The limits lie halfway between neighbouring directions, which are 11.25 degrees apart,
        // in 16.16 fixed point.
        for (int k = 0; k < 8; ++k)
            t[std::size_t(k)] = static_cast<std::int64_t>(std::tan((84.375 - 11.25 * k) * std::numbers::pi / 180.0) * 65536.0);
        return t;
    }();
    int base = 0;
    std::int64_t along = 0;   // the offset that shrinks as the direction turns clockwise
    std::int64_t across = 0;
    if (dx >= 0 && dy < 0) {
        base = 0, along = -dy, across = dx;
    } else if (dx > 0 && dy >= 0) {
        base = 8, along = dx, across = dy;
    } else if (dx <= 0 && dy > 0) {
        base = 16, along = dy, across = -dx;
    } else if (dx < 0) {
        base = 24, along = -dx, across = -dy;
    }
    int direction = base;
    if (along != 0 || across != 0) {
        const std::int64_t ratio = across == 0 ? INT64_MAX : (along << 16) / across;
        for (std::int64_t t : thresholds)
            direction += t >= ratio ? 1 : 0;
    }
    // Vertical distance weighs double, so the bands are ellipses: 143 across gives 20449 and band
    // 0, 144 gives 20736 and band 1, while straight up band 1 already starts at 102.
    const std::int64_t a = std::int64_t(dx) * dx + 2 * std::int64_t(dy) * dy;
    const int band = a <= 20479 ? 0 : a < 81920 ? 1 : 2;
    // The last quarter can count up to 24 + 8 = 32, which the mask wraps to 0, straight up.
    return (direction & 31) + 32 * band;
}

namespace {

// First and last frame of each run, both included.
constexpr int runFrames[MousePointer::RunCount][2] = {{96, 100}, {101, 102}, {103, 108},
                                                      {109, 113}, {114, 117}, {118, 119}};
constexpr int DirectionFrames = 96;

} // namespace

int MousePointer::turnToward(int target)
{
    runLast_ = -1;
    if (target < 0 || target >= DirectionFrames)
        return frame_;
    // A frame of a run turns from the rest direction.
    int frame = frame_ >= 0 && frame_ < DirectionFrames ? frame_ : RestFrame;
    const int band = frame / 32, targetBand = target / 32;
    if (band != targetBand) {
        frame += band < targetBand ? 32 : -32;
    } else {
        const int direction = frame % 32;
        // Clockwise steps to the target. From 29 to 2 it is 5, so the frame becomes 30; from 2 to
        // 29 it is 27, so adding 31 modulo 32 steps back to 1.
        const int forward = (target % 32 - direction + 32) % 32;
        if (forward != 0)
            frame = band * 32 + (direction + (forward > 15 ? 31 : 1)) % 32;
    }
    frame_ = frame;
    return frame_;
}

void MousePointer::startRun(int run)
{
    if (run < 0 || run >= RunCount)
        return;
    frame_ = runFrames[run][0];
    runLast_ = runFrames[run][1];
}

void MousePointer::startRandomRun()
{
    frame_ = RandomRunStart;
    // The argument is 119 - 111 + 1 = 9, the count of frames from 111 to the end of the last fixed
    // run.
    runLast_ = RandomRunStart + randomBelow(runFrames[RunCount - 1][1] - RandomRunStart + 1);
}

bool MousePointer::stepRun()
{
    if (runLast_ < 0 || frame_ >= runLast_) {
        runLast_ = -1;
        return false;
    }
    ++frame_;
    return true;
}

bool MousePointer::command(int code)
{
    if (code < 0 || code >= CommandCount)
        return false;
    // Clearing started_ makes a repeated code begin its run again.
    state_ = code;
    started_ = false;
    return true;
}

void MousePointer::animate()
{
    // While locked, the tracked position stays put and turning continues toward it.
    if (!locked) {
        trackX_ = x_;
        trackY_ = y_;
    }
    const bool first = !started_;
    started_ = true;
    if (state_ <= RunCount) {
        // A run: started on the first step, then one frame a step until it ends.
        if (first) {
            if (state_ == RunCount)
                startRandomRun();
            else
                startRun(state_);
        } else if (!stepRun()) {
            state_ = IdleState;
        }
    } else if (state_ == TrackCommand) {
        targetFrame_ = frameForOffset(trackX_ - centreX_, trackY_ - centreY_);
        turnToward(targetFrame_);
    }
}
