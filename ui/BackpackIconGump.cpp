/*
 * Draws the backpack icon with the avatar's gold as digit sprites centred across it, or a frame of
 * a running flash in place of both. needsRedraw remembers the last amount it saw and asks for a
 * repaint when that changes, while draw reads the gold afresh from the host.
 */
#include "ui/BackpackIconGump.h"

#include <algorithm>

#include "ui/HudHost.h"

BackpackIconGump::BackpackIconGump(Gump* parentGump, int x, int y)
    : HudElement(parentGump, 6, Icon), itemAnimation_(loadBitmap(ItemAnimation)), goldAnimation_(loadBitmap(GoldAnimation)),
      digits_(loadBitmap(Digits))
{
    placeAt(x, y);
}

void BackpackIconGump::flash(int rate, int animation)
{
    HudElement::flash(rate, animation >= 1 && animation <= 3 ? animation : 1);
}

const HudElement::Bitmap& BackpackIconGump::animationBitmap() const
{
    if (animation_ == 2)
        return itemAnimation_;
    if (animation_ == 3)
        return goldAnimation_;
    return bitmap_;
}

int BackpackIconGump::needsRedraw()
{
    const int gold = HudHost::current().avatarGold();
    if (gold == gold_)
        return flashing_;
    gold_ = gold;
    return 1;
}

// Compares the whole amount with each divisor, not the single digit, so inner zeros survive: 205
// skips 1000 and gives 2, 0, 5 with count 3. The units are added unconditionally, so 0 still shows
// one digit.
std::array<int, 4> BackpackIconGump::digitsOf(int gold, int& count)
{
    gold = std::clamp(gold, 0, MaxShownGold);
    std::array<int, 4> digits{};
    count = 0;
    for (int divisor : {1000, 100, 10})
        if (gold >= divisor)
            digits[static_cast<std::size_t>(count++)] = gold / divisor % 10;
    digits[static_cast<std::size_t>(count++)] = gold % 10;
    return digits;
}

void BackpackIconGump::draw(const Rect* clip, int x, int y)
{
    const Bitmap& animated = animationBitmap();
    const int frame = flashFrame(animated);
    if (frame >= 0) {
        drawFrame(frameOf(animated, frame), x, y);
    } else {
        const auto icon = frameOf(bitmap_, -1);
        drawFrame(icon, x, y);
        int count = 0;
        const std::array<int, 4> digits = digitsOf(HudHost::current().avatarGold(), count);
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += frameWidth(frameOf(digits_, digits[static_cast<std::size_t>(i)]));
        // An icon 48 wide with digits totalling 24 starts them 12 in.
        int dx = x + (frameWidth(icon) - total) / 2;
        for (int i = 0; i < count; ++i) {
            const auto digit = frameOf(digits_, digits[static_cast<std::size_t>(i)]);
            drawFrame(digit, dx, y + DigitsY);
            dx += frameWidth(digit);
        }
    }
    drawChildren(clip, x, y);
}

int BackpackIconGump::onMouse(GumpEvent* event)
{
    HudHost& host = HudHost::current();
    // A click on a see-through part of the icon, during a flash or with the avatar dead is left
    // unhandled.
    if (event->type != GumpEvent::LeftUp || flashing_ || !host.avatarAlive() ||
        isTransparentAt(event->x - rect.left, event->y - rect.top, -1))
        return 0;
    host.toggleBackpackWindow();
    return 1;
}

bool BackpackIconGump::canTake(Item* item)
{
    return HudHost::current().canTake(item);
}

bool BackpackIconGump::take(Item* item)
{
    return HudHost::current().take(item);
}
