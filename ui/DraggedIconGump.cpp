/*
 * Carries one item under the pointer and finds it a place when the button comes up. Moves keep the
 * icon centred on the pointer; a release tries the container window there, or else the world hook,
 * and then the source slot. Both onMouse and dropHeld end in finish, which gives up the handle and
 * closes the icon.
 */
#include "ui/DraggedIconGump.h"

#include "ui/ContainerGump.h"
#include "world/Item.h"

bool (*DraggedIconGump::dropIntoWorld)(ItemHandle& item, const GumpEvent& event) = nullptr;

DraggedIconGump::DraggedIconGump(Gump* parent, Item* item, int x, int y, ContainerGump* source, int slotX, int slotY)
    : Gump(GumpId(GumpId::make(Kind, 0)), parent, 0xFFFFFFFFu), item_(item), source_(source), slotX_(slotX),
      slotY_(slotY)
{
    rect = Rect{x - Size / 2, y - Size / 2, x + Size / 2, y + Size / 2};
    dragging = 1;
    // The pointer's events come to the icon first while it is held.
    if (parent)
        parent->setFocus(this);
}

DraggedIconGump::~DraggedIconGump() = default;

bool DraggedIconGump::isHolding() const
{
    return heldItem() != nullptr;
}

Item* DraggedIconGump::heldItem() const
{
    // The handle may still yield an item that is no longer live; that counts as holding nothing.
    Item* item = item_.get();
    return Item::isLive(item) ? item : nullptr;
}

ContainerGump* DraggedIconGump::containerUnder(int x, int y) const
{
    if (!parent)
        return nullptr;
    // Goes from the last child backwards, so where windows overlap the later one in the list wins.
    // Right and bottom edges are outside: a window from 100 to 200 takes x 199 but not 200.
    for (Gump* child = parent->children.last(); child; child = GumpList::before(child)) {
        if (child == this || child->kind() != ContainerGump::Kind || !(child->state & Visible))
            continue;
        const Rect& r = child->rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<ContainerGump*>(child);
    }
    return nullptr;
}

void DraggedIconGump::dropHeld()
{
    if (!isHolding())
        return finish();
    bool taken = false;
    if (source_ && source_->guardValid())
        taken = source_->putBack(item_, slotX_, slotY_, 1);
    if (!taken && dropIntoWorld) {
        // There is no release event here, so one is made at the icon's centre: a rect from 84 to
        // 116 gives 100, where the pointer last put it.
        GumpEvent here(GumpEvent::LeftUp, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, 0, this, this, 0);
        dropIntoWorld(item_, here);
    }
    finish();
}

void DraggedIconGump::finish()
{
    item_.release();
    // dragging also guards the close, so a second call does not close the icon again.
    if (!dragging)
        return;
    dragging = 0;
    close();
}

int DraggedIconGump::onMouse(GumpEvent* event)
{
    // Events come in the parent's coordinates.
    const int x = event->x;
    const int y = event->y;
    if (event->type == GumpEvent::Move || event->type == GumpEvent::Idle) {
        moveTo(x - Size / 2, y - Size / 2);
        return 1;
    }
    if (event->type != GumpEvent::LeftUp)
        return 1;
    if (!isHolding())
        return finish(), 1;
    bool taken = false;
    // A window under the pointer rules out the world: if it refuses the item, the source slot is
    // tried next, not the ground behind the window.
    if (ContainerGump* target = containerUnder(x, y)) {
        int slotX = -1;
        int slotY = -1;
        target->slotAt(x - target->rect.left, y - target->rect.top, slotX, slotY);
        taken = target->putBack(item_, slotX, slotY, 1);
    } else if (dropIntoWorld) {
        taken = dropIntoWorld(item_, *event);
    }
    if (!taken && source_ && source_->guardValid())
        taken = source_->putBack(item_, slotX_, slotY_, 1);
    finish();
    return 1;
}
