/*
 * Feeds the armour rating to a level bar and asks for a redraw whenever that rating changes.
 */
#include "ui/ArmourBarGump.h"

#include "ui/HudHost.h"

ArmourBarGump::ArmourBarGump(Gump* parentGump, int x, int y)
    : LevelBarGump(parentGump, 3, x, y, Icon, Fill, 36, 6), maximum_(HudHost::current().bestArmourRating() + 10)
{
}

int ArmourBarGump::needsRedraw()
{
    // The cast gives 0..255, so the initial -1 never matches and the first call redraws.
    const int rating = static_cast<std::uint8_t>(HudHost::current().armourRating());
    if (rating == rating_)
        return flashing_;
    rating_ = rating;
    return 1;
}

void ArmourBarGump::level(float& value, float& maximum) const
{
    value = static_cast<float>(static_cast<std::uint8_t>(HudHost::current().armourRating()));
    maximum = static_cast<float>(maximum_);
}
