#include "ui/ContainerGump.h"

#include <vector>

#include "ui/DraggedIconGump.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr int Margin = 10;
// Where an item lifted out of a container waits, out of sight, while its icon is dragged.
constexpr std::int32_t LiftedHeight = 30000;

template <typename Test>
void closeChildren(Gump* root, Test test)
{
    if (!root)
        return;
    std::vector<Gump*> closing;
    for (Gump* child = root->children.first(); child; child = GumpList::after(child))
        if (test(child))
            closing.push_back(child);
    for (Gump* gump : closing)
        gump->close();
}

} // namespace

ContainerGump::ContainerGump(Gump* parent, Item* containerItem, int kind, int x, int y)
    : Gump(GumpId(GumpId::make(Kind, 0), ~GumpId::make(Kind, 0), kind), parent, AllButIdle), container_(containerItem)
{
    rect = Rect{x, y, x + 2 * Margin + Columns * SlotSize, y + 2 * Margin + Rows * SlotSize};
}

Item* ContainerGump::container() const
{
    Item* item = container_.get();
    return Item::isLive(item) ? item : nullptr;
}

void ContainerGump::rebindAvatar(Item* avatar)
{
    if (containerKind() == 1 && Item::isLive(avatar))
        container_ = avatar;
    refresh();
}

Item* ContainerGump::contentAt(int slotX, int slotY) const
{
    Item* owner = container();
    if (!owner || slotX < 0 || slotX >= Columns || slotY < 0 || slotY >= Rows)
        return nullptr;
    int index = slotY * Columns + slotX;
    for (Item* item = owner->getFirstContent(); item; item = item->getNextSibling())
        if (index-- == 0)
            return item;
    return nullptr;
}

bool ContainerGump::slotAt(int x, int y, int& slotX, int& slotY) const
{
    const int gx = x - Margin;
    const int gy = y - Margin;
    if (gx < 0 || gy < 0 || gx >= Columns * SlotSize || gy >= Rows * SlotSize)
        return false;
    slotX = gx / SlotSize;
    slotY = gy / SlotSize;
    return true;
}

bool ContainerGump::putBack(ItemHandle& item, int, int, int)
{
    Item* owner = container();
    if (!owner || !Item::isLive(item.get()) || !currentItemStore)
        return false;
    bool merged = false;
    if (!owner->canAccept(item.get(), merged))
        return false;
    Item* inside = currentItemStore->addToContainer(owner, item.get(), nullptr, true);
    if (!inside)
        return false;
    item = inside;
    refresh();
    return true;
}

int ContainerGump::onMouse(GumpEvent* event)
{
    if (event->type != GumpEvent::LeftDown)
        return 1;
    int slotX = 0;
    int slotY = 0;
    Item* owner = container();
    Item* content = slotAt(event->x - rect.left, event->y - rect.top, slotX, slotY) ? contentAt(slotX, slotY) : nullptr;
    if (!owner || !content)
        return 1;
    WorldPoint away = owner->getWorldPosition();
    away.z = LiftedHeight;
    Item* lifted = content->moveOutOfContainer(away);
    if (!lifted)
        return 1;
    new DraggedIconGump(parent ? parent : this, lifted, event->x, event->y, this, slotX, slotY);
    refresh();
    return 1;
}

ContainerGump* findBackpackGump(Gump* root)
{
    if (!root)
        return nullptr;
    for (Gump* child = root->children.first(); child; child = GumpList::after(child))
        if (child->kind() == ContainerGump::Kind && child->tag == 1)
            return static_cast<ContainerGump*>(child);
    return nullptr;
}

ContainerGump* openBackpackGump(Gump* root, Item* avatar)
{
    closeBackpackGump(root);
    if (!root || !Item::isLive(avatar))
        return nullptr;
    return new ContainerGump(root, avatar, 1, 400, 120);
}

void closeBackpackGump(Gump* root)
{
    if (ContainerGump* gump = findBackpackGump(root))
        gump->close();
}

void closeContainerGumpsOf(Gump* root, const Item* item)
{
    closeChildren(root, [item](Gump* child) {
        return child->kind() == ContainerGump::Kind && static_cast<ContainerGump*>(child)->container() == item;
    });
}
