#pragma once
// Element 5: the compass, whose rose turns with the camera's heading. The rose is not drawn while
// the icon flashes.

#include "ui/HudElement.h"

class CompassGump : public HudElement {
public:
    static constexpr int Icon = 523;
    static constexpr int Rose = 570;

    CompassGump(Gump* parent, int x, int y);

    int onMouse(GumpEvent*) override { return 0; }
    void draw(const Rect* clip, int x, int y) override;
    int needsRedraw() override;

    // The rose frame of a camera yaw (radians) for a rose of count frames.
    static int roseFrame(float yaw, int count);
    int currentRoseFrame() const { return roseFrame_; }

private:
    // Takes the camera's heading and its rose frame; false when the heading is the one drawn.
    bool followHeading();

    Bitmap rose_;
    float heading_ = -1.0f;
    int roseFrame_ = 0;
};
