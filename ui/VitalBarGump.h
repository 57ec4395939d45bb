#pragma once
// The health and mana bars: an icon, a fill whose full frame stands for 200 points, the part beyond
// the maximum and a marker at the maximum. A maximum of 0 draws an empty bar.

#include <memory>

#include "ui/HudElement.h"
#include "ui/HudFill.h"

class VitalBarGump : public HudElement {
public:
    static constexpr int BeyondMaximumBitmap = 540;
    static constexpr int MarkerBitmap = 541;
    static constexpr float FullFillPoints = 200.0f;

    struct Layout {
        int icon;
        int fill;
        int fillX;      // the fill's left edge and top
        int fillY;
        int markerY;
    };

    VitalBarGump(Gump* parent, int index, int x, int y, const Layout& layout);

    void draw(const Rect* clip, int x, int y) override;
    int needsRedraw() override;

protected:
    // The watched values: current, maximum and an extra one (the health bar's poison).
    virtual void read(int& value, int& maximum, int& extra) const = 0;
    // The fill drawn for the current values.
    virtual const HudFill& fill() const { return fill_; }
    // Draws what lies over the fill; f is the unrounded fill width, s the scale. The mana bar draws
    // nothing there; the health bar draws its poison.
    virtual void drawOverFill(int /*x*/, int /*y*/, float /*f*/, float /*s*/, int /*w*/) {}

    Layout layout_;
    HudFill fill_;
    HudFill beyond_;
    Bitmap marker_;
    int value_ = -1;
    int maximum_ = -1;
    int extra_ = -1;
};
