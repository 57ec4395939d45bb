/*
 * Draws a bar scaled so that the full frame stands for FullFillPoints, with values that subclasses
 * supply through read(). needsRedraw() polls read() and remembers the last three values; draw()
 * reads afresh and paints icon, beyond part, fill, overlay, marker and children in that order, so
 * later ones lie on top.
 */
#include "ui/VitalBarGump.h"

#include <cmath>

VitalBarGump::VitalBarGump(Gump* parentGump, int index, int x, int y, const Layout& layout)
    : HudElement(parentGump, index, layout.icon), layout_(layout), fill_(layout.fill), beyond_(BeyondMaximumBitmap),
      marker_(loadBitmap(MarkerBitmap))
{
    placeAt(x, y);
}

int VitalBarGump::needsRedraw()
{
    int value = 0, maximum = 0, extra = 0;
    read(value, maximum, extra);
    // Unchanged values still ask for a redraw while flashing_ is set.
    if (value == value_ && maximum == maximum_ && extra == extra_)
        return flashing_;
    value_ = value;
    maximum_ = maximum;
    extra_ = extra;
    return 1;
}

void VitalBarGump::draw(const Rect* clip, int x, int y)
{
    int value = 0, maximum = 0, extra = 0;
    read(value, maximum, extra);
    drawIcon(x, y);
    const float s = static_cast<float>(maximum) / FullFillPoints;
    const int beyondFrom = static_cast<int>(std::floor(beyond_.width() * s));
    beyond_.drawColumns(beyondFrom, beyond_.width(), x + layout_.fillX + beyondFrom, y + layout_.fillY);
    const HudFill& shown = fill();
    // The maximum cancels out, leaving width * value / 200: a 100 pixel fill at 50 of 100 gives s
    // 0.5 and f 25, with the beyond part starting at column 50. The test avoids a division by
    // zero.
    const float f = maximum > 0 ? shown.width() * s * static_cast<float>(value) / maximum : 0.0f;
    const int w = static_cast<int>(std::floor(f));
    shown.drawColumns(0, w, x + layout_.fillX, y + layout_.fillY);
    if (maximum > 0)
        drawOverFill(x, y, f, s, w);
    const auto marker = frameOf(marker_, 0);
    drawFrame(marker, x + static_cast<int>(std::floor(fill_.width() * s)) - frameWidth(marker) / 2 + layout_.fillX,
              y + layout_.markerY);
    drawChildren(clip, x, y);
}
