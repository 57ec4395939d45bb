#pragma once
// Element 6: the backpack icon with the avatar's gold under it. A click opens or closes the
// backpack window; items given to the icon go into the avatar's inventory. Its flash plays one of
// three animations: 1 the icon's own (a new backpack), 2 an item picked up, 3 gold picked up.

#include <array>

#include "ui/HudElement.h"

class Item;

class BackpackIconGump : public HudElement {
public:
    static constexpr int Icon = 524;
    static constexpr int ItemAnimation = 612;
    static constexpr int GoldAnimation = 613;
    static constexpr int Digits = 614;
    static constexpr int DigitsY = 67;
    static constexpr int MaxShownGold = 9999;

    BackpackIconGump(Gump* parent, int x, int y);

    // animation 1 to 3 (other values play the icon's own).
    void flash(int rate, int animation) override;
    int onMouse(GumpEvent* event) override;
    void draw(const Rect* clip, int x, int y) override;
    int needsRedraw() override;

    // Whether the avatar's item can take the item as content.
    static bool canTake(Item* item);
    // Takes the item into the avatar's inventory.
    static bool take(Item* item);

    // The digits of gold as drawn: leading zeros dropped, clamped to 0..9999.
    static std::array<int, 4> digitsOf(int gold, int& count);

protected:
    const Bitmap& animationBitmap() const override;

private:
    Bitmap itemAnimation_;
    Bitmap goldAnimation_;
    Bitmap digits_;
    int gold_ = -1;
};
