/*
 * Feeds the avatar's breath from the HUD host to the shared level bar and asks for a redraw when
 * it changes.
 */
#include "ui/BreathBarGump.h"

#include "ui/HudHost.h"

BreathBarGump::BreathBarGump(Gump* parentGump, int x, int y) : LevelBarGump(parentGump, 2, x, y, Icon, Fill, 53, 45) {}

void BreathBarGump::level(float& value, float& maximum) const
{
    const HudVitals v = HudHost::current().vitals();
    value = static_cast<float>(v.breath);
    maximum = static_cast<float>(v.maxBreath);
}

int BreathBarGump::needsRedraw()
{
    const HudVitals v = HudHost::current().vitals();
    // The stored pair starts at -1, so the first poll with ordinary vitals asks for a draw.
    if (v.breath == breath_ && v.maxBreath == maximum_)
        return 0;
    breath_ = v.breath;
    maximum_ = v.maxBreath;
    return 1;
}

void BreathBarGump::drawIconFrame(int x, int y)
{
    drawFrame(frameOf(bitmap_, 0), x, y);
}
