#pragma once
// Element 4: the wielded weapon's mean damage against the best of the weapon table, with an icon
// for each of its properties.

#include <array>
#include <cstdint>

#include "ui/LevelBarGump.h"

class WeaponBarGump : public LevelBarGump {
public:
    static constexpr int Icon = 624;
    static constexpr int Fill = 622;
    // The property flags with their icons, in drawing order from x = 253 leftwards in steps of 21.
    static constexpr std::array<std::uint32_t, 6> PropertyFlags = {0x10, 0x20, 0x40, 0x80, 0x400, 0x100};
    static constexpr std::array<int, 6> PropertyIcons = {648, 628, 636, 647, 634, 637};
    static constexpr int FirstIconX = 253;
    static constexpr int IconStep = 21;
    static constexpr int IconY = -14;

    WeaponBarGump(Gump* parent, int x, int y);

    int needsRedraw() override;

protected:
    void level(float& value, float& maximum) const override;
    void drawOverFill(int x, int y) override;

private:
    float maximum_;
    float value_ = -1.0f;
    std::uint32_t flags_ = 0;
    std::array<Bitmap, 6> icons_;
};
