#include "ui/ToolbeltGump.h"

#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

Item* (*inventoryOwner)() = nullptr;

ToolbeltGump::ToolbeltGump(Gump* parent, int x, int y) : HudElement(parent, 9, -1)
{
    rect = Rect{x, y, x + SlotCount * 20, y + 20};
}

Item* ToolbeltGump::itemAt(int n) const
{
    if (n < 0 || n >= SlotCount)
        return nullptr;
    Item* item = slots_[n].get();
    return Item::isLive(item) ? item : nullptr;
}

bool ToolbeltGump::useSlot(int n)
{
    Item* item = itemAt(n);
    if (!item)
        return false;
    item->use(inventoryOwner ? inventoryOwner() : nullptr);
    return true;
}

bool ToolbeltGump::takeItem(ItemHandle& item, int& slotX, int& slotY, int wantX, int wantY)
{
    Item* owner = inventoryOwner ? inventoryOwner() : nullptr;
    if (!Item::isLive(item.get()) || !Item::isLive(owner) || !currentItemStore)
        return false;
    int slot = wantX >= 0 && wantX < SlotCount && !itemAt(wantX) ? wantX : -1;
    for (int n = 0; slot < 0 && n < SlotCount; ++n)
        if (!itemAt(n))
            slot = n;
    if (slot < 0)
        return false;
    Item* inside = currentItemStore->addToContainer(owner, item.get(), nullptr, false);
    if (!inside)
        return false;
    item = inside;
    slots_[slot] = inside;
    slotX = slot;
    slotY = 0;
    (void)wantY;
    redraw();
    return true;
}

bool ToolbeltGump::forget(const Item* item)
{
    for (ItemHandle& slot : slots_) {
        if (item && slot.get() == item) {
            slot.release();
            return true;
        }
    }
    return false;
}
