/*
 * Supplies the avatar's hit points to the vital bar, picks the fill by the venom mark and paints
 * pending poison over the fill's right end.
 */
#include "ui/HealthBarGump.h"

#include <cmath>

#include "ui/HudHost.h"

HealthBarGump::HealthBarGump(Gump* parentGump, int x, int y)
    : VitalBarGump(parentGump, 0, x, y, Layout{Icon, Fill, 36, 35, 30}), venomFill_(VenomFill), poisonFill_(PoisonFill)
{
}

void HealthBarGump::read(int& value, int& maximum, int& extra) const
{
    const HudVitals v = HudHost::current().vitals();
    value = v.hitPoints;
    maximum = v.maxHitPoints;
    // The venom mark changes the fill as the poison does.
    extra = v.poison * 2 + (v.venom ? 1 : 0);
}

const HudFill& HealthBarGump::fill() const
{
    return HudHost::current().vitals().venom ? venomFill_ : fill_;
}

void HealthBarGump::drawOverFill(int x, int y, float f, float s, int w)
{
    const HudVitals v = HudHost::current().vitals();
    if (v.poison == 0 || v.maxHitPoints <= 0)
        return;
    // Poison 10 of 100 on a 30-pixel poison fill at scale 1 takes 3 columns: with f at 30 they
    // start at 27.
    const int left = static_cast<int>(
        std::floor(f - static_cast<float>(v.poison) / v.maxHitPoints * poisonFill_.width() * s));
    const int from = left < 0 ? 0 : left;
    poisonFill_.drawColumns(from, w, x + layout_.fillX + from, y + layout_.fillY);
}
