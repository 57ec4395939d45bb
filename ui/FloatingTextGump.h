#pragma once
// An item-anchored gump that draws only its children, so that its text floats over the world.

#include "ui/ItemAnchoredGump.h"

class FloatingTextGump : public ItemAnchoredGump {
public:
    FloatingTextGump(int textKind, Gump* parent, Item* item, int followMode, int displaySeconds);
    ~FloatingTextGump() override;

    void draw(const Rect* clip, int x, int y) override;

    // Puts the gump centred on the item's projected position (kept on screen) and hides its surface
    // until the per-frame follow shows it.
    void placeInitially();
};
