/*
 * Reads the camera yaw, turns it into a heading and a rose frame, and remembers the heading so
 * that an unchanged one costs no redraw.
 */
#include "ui/CompassGump.h"

#include <cmath>

#include "ui/HudHost.h"

namespace {

constexpr float DegreesPerRadian = 57.2957763671875f;

// Reverses the sense of the turn: a quarter turn of yaw gives 270, and yaw 0 gives 360 rather than
// 0.
float headingOf(float yaw)
{
    float d = yaw * DegreesPerRadian;
    if (d < 0.0f)
        d += 360.0f;
    return 360.0f - d;
}

} // namespace

CompassGump::CompassGump(Gump* parentGump, int x, int y) : HudElement(parentGump, 5, Icon), rose_(loadBitmap(Rose))
{
    placeAt(x, y);
}

int CompassGump::roseFrame(float yaw, int count)
{
    if (count <= 0)
        return -1;
    // With 8 frames a heading of 270 gives 270 / 45 = 6. A heading of 360 rounds to 8, one past
    // the end, and wraps to frame 0.
    int n = static_cast<int>(std::lround(headingOf(yaw) / (360.0f / static_cast<float>(count))));
    if (n >= count)
        n -= count;
    return n < 0 ? 0 : n;
}

bool CompassGump::followHeading()
{
    const float yaw = HudHost::current().cameraYaw();
    const float heading = headingOf(yaw);
    if (heading == heading_)
        return false;
    heading_ = heading;
    roseFrame_ = roseFrame(yaw, frameCount(rose_));
    return true;
}

int CompassGump::needsRedraw()
{
    return followHeading() ? 1 : flashing_;
}

void CompassGump::draw(const Rect* clip, int x, int y)
{
    // A draw asked for otherwise (a new compass, a shown one) shows the heading of the moment too.
    followHeading();
    drawIcon(x, y);
    if (!flashing_ && roseFrame_ >= 0)
        drawFrame(frameOf(rose_, roseFrame_), x + 36, y + 36);
    drawChildren(clip, x, y);
}
