/*
 * Draws the frame, then the fill, the overlay and the children, so that later parts cover earlier
 * ones.
 */
#include "ui/LevelBarGump.h"

#include <cmath>

LevelBarGump::LevelBarGump(Gump* parentGump, int index, int x, int y, int icon, int fill, int fillX, int fillY)
    : HudElement(parentGump, index, icon), fill_(fill), fillX_(fillX), fillY_(fillY)
{
    placeAt(x, y);
}

int LevelBarGump::fillColumns(float value, float maximum, int width)
{
    // Written as a negation so that a NaN maximum gives an empty bar too.
    if (!(maximum > 0.0f) || value <= 0.0f)
        return 0;
    // Rounds down: 7 of 20 at width 32 is 11.2, so 11 columns.
    return static_cast<int>(std::floor(value / maximum * static_cast<float>(width)));
}

void LevelBarGump::draw(const Rect* clip, int x, int y)
{
    float value = 0.0f, maximum = 0.0f;
    level(value, maximum);
    drawIconFrame(x, y);
    fill_.drawColumns(0, fillColumns(value, maximum, fill_.width()), x + fillX_, y + fillY_);
    drawOverFill(x, y);
    drawChildren(clip, x, y);
}
