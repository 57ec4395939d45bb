/*
 * Supplies the shared vital bar with the host's current mana and maximum, and 0 as the extra
 * value.
 */
#include "ui/ManaBarGump.h"

#include "ui/HudHost.h"

ManaBarGump::ManaBarGump(Gump* parentGump, int x, int y) : VitalBarGump(parentGump, 1, x, y, Layout{Icon, Fill, 26, 37, 32})
{
}

void ManaBarGump::read(int& value, int& maximum, int& extra) const
{
    const HudVitals v = HudHost::current().vitals();
    value = v.mana;
    maximum = v.maxMana;
    extra = 0;
}
