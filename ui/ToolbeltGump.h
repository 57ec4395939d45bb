#pragma once
// The toolbelt (bar element 9): twelve slots of items the avatar carries at hand, used by the belt
// keys F1 to F12. An item taken into the belt joins the avatar's contents.

#include <array>

#include "ui/HudElement.h"
#include "world/ItemHandle.h"

class ToolbeltGump : public HudElement {
public:
    static constexpr int SlotCount = 12;

    ToolbeltGump(Gump* parent, int x, int y);

    // The avatar uses the item in slot n (0 to 11); false when the slot is empty.
    bool useSlot(int n);
    // Takes the item into the asked slot (-1, -1: the first free one) and answers the slot taken;
    // false when the belt is full or the avatar cannot carry it.
    bool takeItem(ItemHandle& item, int& slotX, int& slotY, int wantX, int wantY);
    Item* itemAt(int n) const;
    // Forgets the item when it sits in a slot; true when it did.
    bool forget(const Item* item);

private:
    std::array<ItemHandle, SlotCount> slots_;
};

// The avatar's body item, which the belt and the backpack carry into; set by the game.
extern Item* (*inventoryOwner)();
