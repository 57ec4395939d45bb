/*
 * Feeds the level bar with the wielded weapon's value and draws an icon for each property flag
 * set. needsRedraw() fetches the weapon and stores value_ and flags_; level() and drawOverFill()
 * work from those stored values, so they show what the last needsRedraw() saw.
 */
#include "ui/WeaponBarGump.h"

#include <algorithm>

#include "ui/HudHost.h"

WeaponBarGump::WeaponBarGump(Gump* parentGump, int x, int y)
    : LevelBarGump(parentGump, 4, x, y, Icon, Fill, 36, 6), maximum_(HudHost::current().bestWeaponValue())
{
    for (std::size_t i = 0; i < icons_.size(); ++i)
        icons_[i] = loadBitmap(PropertyIcons[i]);
}

int WeaponBarGump::needsRedraw()
{
    float value = 0.0f;
    std::uint32_t flags = 0;
    HudHost::current().wieldedWeapon(value, flags);
    value = std::min(value, maximum_);
    if (value == value_ && flags == flags_)
        return flashing_;
    flags_ = flags;
    value_ = value;
    return 1;
}

void WeaponBarGump::level(float& value, float& maximum) const
{
    // value_ is -1 until the first needsRedraw(), so that a first value of 0 still counts as a
    // change; the bar shows 0 meanwhile.
    value = value_ < 0.0f ? 0.0f : value_;
    maximum = maximum_;
}

void WeaponBarGump::drawOverFill(int x, int y)
{
    int iconX = FirstIconX;
    for (std::size_t i = 0; i < PropertyFlags.size(); ++i) {
        if (!(flags_ & PropertyFlags[i]))
            continue;
        drawFrame(frameOf(icons_[i], 0), x + iconX, y + IconY);
        // Reached only after a drawn icon, so the icons close up: flags 0x10 and 0x40 draw at 253
        // and 232, with no gap for 0x20.
        iconX -= IconStep;
    }
}
