#pragma once
// A bar with one fill drawn in proportion to a value and its maximum: the breath, armour and
// weapon bars. A maximum of 0 or less draws an empty bar.

#include "ui/HudElement.h"
#include "ui/HudFill.h"

class LevelBarGump : public HudElement {
public:
    LevelBarGump(Gump* parent, int index, int x, int y, int icon, int fill, int fillX, int fillY);

    void draw(const Rect* clip, int x, int y) override;

    // The fill's width in columns for value of maximum.
    static int fillColumns(float value, float maximum, int width);

protected:
    // The value and maximum last read.
    virtual void level(float& value, float& maximum) const = 0;
    virtual void drawIconFrame(int x, int y) { drawIcon(x, y); }
    // The breath and armour bars draw nothing over the fill; the weapon bar draws its property icons.
    virtual void drawOverFill(int /*x*/, int /*y*/) {}

    HudFill fill_;
    int fillX_;
    int fillY_;
};
