/*
 * Runs the avatar's belt of twelve cells: it fills them from marked items, uses an item by click
 * or key, and swaps weapons. BeltProperty is the source of truth for membership, and populate
 * rebuilds the cells from it. A weapon change goes from useItem to finishSwap, either at once or
 * later through callback 36 and completeDeferredSwap, with swapColumn and swapRow holding the
 * vacated cell in between. Items that don't fit go through addOrDrop to the backpack or the
 * ground.
 */
#include "ui/ToolbeltGump.h"

#include <array>
#include <cmath>
#include <vector>

#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "npc/NPCRecord.h"
#include "ui/BackpackIconGump.h"
#include "ui/HudElement.h"
#include "ui/HudHost.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemGump.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemDragHost.h"
#include "motion/animation/FrameCallbackTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

// Fallback source of the avatar's item for when the drag host gives no live one; it may stay null.
Item* (*inventoryOwner)() = nullptr;
ToolbeltGump* (*ToolbeltGump::currentBelt)() = nullptr;

namespace {

constexpr int SpellItemFamily = 5522;

// Entry 36 in the table's animation role: the value is the bar element, the item the weapon put
// away, first and second the handle rows of the two further displaced items (0 for none).
void swapFinished(std::int32_t, std::int32_t element, const ItemHandle& putAway, std::int32_t extra1Row,
                  std::int32_t extra2Row)
{
    auto fromRow = [](std::int32_t row) {
        return ItemHandle(row > 0 ? ItemHandleTable::getItem(static_cast<std::uint32_t>(row)) : nullptr);
    };
    // completeDeferredSwap releases its handles, and putAway is const, so it gets copies.
    ItemHandle previous(putAway);
    ItemHandle extra1 = fromRow(extra1Row);
    ItemHandle extra2 = fromRow(extra2Row);
    ToolbeltGump::completeDeferredSwap(element, previous, extra1, extra2);
}

// Both sources are checked for a live item, so callers get a usable item or null and must handle
// null.
Item* avatarItem()
{
    if (ItemDragHost* host = ItemGump::dragHost())
        if (Item* avatar = host->avatarItem(); Item::isLive(avatar))
            return avatar;
    Item* owner = inventoryOwner ? inventoryOwner() : nullptr;
    return Item::isLive(owner) ? owner : nullptr;
}

bool wornByAvatar(const Item* item)
{
    return npcTable[0].findEquipSlot(item) >= 0;
}

// An item without a type gives -1, which matches no spell base.
int baseOf(const Item* item)
{
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

// A bag or backpack window is open under root.
bool windowsOpen(Gump* root, bool closeThem)
{
    // The windows are gathered before any is closed, because closing one may change the child list
    // being walked. The result tells whether any was open beforehand, even if they have just been
    // closed.
    std::vector<Gump*> open;
    for (Gump* child = root ? root->children.first() : nullptr; child; child = GumpList::after(child))
        if (child->kind() == ContainerGump::Kind && static_cast<ContainerGump*>(child)->getKey() < ToolbeltGump::Key)
            open.push_back(child);
    if (closeThem)
        for (Gump* gump : open)
            gump->close();
    return !open.empty();
}

} // namespace

ToolbeltGump::ToolbeltGump(Gump* parentGump) : ContainerGump(parentGump)
{
    key_ = Key;
    tag = Key;
    const ContainerLayout* row = findContainerLayout(Key, nullptr);
    // Without a layout row the zeroed layout puts the belt at (0, 0).
    const ContainerLayout none{};
    const ContainerLayout& place = row ? *row : none;
    ToolbeltGump::bindAt(avatarItem(), place.x, place.y);
}

ToolbeltGump::ToolbeltGump(Gump* parentGump, int x, int y) : ContainerGump(parentGump)
{
    key_ = Key;
    tag = Key;
    ToolbeltGump::bindAt(avatarItem(), x, y);
}

// Also serves open and both constructors. Cells are built before populate, which looks items'
// places up in them.
void ToolbeltGump::bindAt(Item* item, int x, int y)
{
    // The layout row of the avatar's own windows (type 0); the container is always the avatar's.
    (void)item;
    if (const ContainerLayout* row = findContainerLayout(Key, nullptr))
        layout_ = *row;
    picture_ = HudElement::loadBitmap(layout_.bitmap);
    const auto frame = HudElement::frameOf(picture_, 0);
    // Without a picture the size is worked out from the cells, so the belt still has an area.
    const int w = frame.empty() ? layout_.originX * 2 + CellCount * (CellSize + 1) + 12 : HudElement::frameWidth(frame);
    const int h = frame.empty() ? layout_.originY + CellSize + 8 : HudElement::frameHeight(frame);
    rect = Rect{x, y, x + w, y + h};
    surface.moveTo(x, y);
    buildCells();
    populate();
    markDirty();
    swapColumn = 0;
    swapRow = 0;
}

Item* ToolbeltGump::container() const
{
    return avatarItem();
}

void ToolbeltGump::open(Item* item)
{
    bindAt(item, layout_.x, layout_.y);
}

void ToolbeltGump::refresh()
{
    // populate sets this flag while it moves extras out. A refresh arriving from one of those
    // moves is dropped, so the belt is not rebuilt in the middle of that loop.
    if (overflowing_)
        return;
    ContainerGump::refresh();
}

void ToolbeltGump::close()
{
    // The belt closes with the bar's other elements, never by the player.
    DraggableGump::close();
}

bool ToolbeltGump::canAccept(Item*)
{
    return hasFreeCell();
}

bool ToolbeltGump::dropItem(ItemHandle& item, bool& merged, int x, int y, bool byCell)
{
    merged = false;
    if (!hasFreeCell() || !Item::isLive(item.get()))
        return false;
    // Marked before the base class places it, so a repopulation on the way already counts it as a
    // belt item. addOrDrop takes the mark off again when the drop fails.
    item.setProperty(BeltProperty, 1);
    return ContainerGump::dropItem(item, merged, x, y, byCell);
}

ItemGump* ToolbeltGump::placeItemGump(Item* item, int& index, int x, int y, bool byCell)
{
    ItemGump* shown = ContainerGump::placeItemGump(item, index, x, y, byCell);
    // Items can arrive while the belt is hidden; their gumps must be hidden too or they would show
    // without it.
    if (shown && !(state & Visible))
        shown->hide();
    return shown;
}

void ToolbeltGump::populate()
{
    Item* owner = container();
    if (!owner)
        return;
    // Handles are gathered first, since placing items while walking the owner's contents could
    // disturb the sibling chain.
    std::vector<ItemHandle> belt;
    for (Item* item = owner->getFirstContent(); item; item = item->getNextSibling())
        if (item->getProperty(BeltProperty) == 1 && !wornByAvatar(item))
            belt.emplace_back(item);
    // Stored cells first, then the first free cells; what finds none is an extra.
    std::vector<ItemHandle> unplaced;
    for (ItemHandle& handle : belt) {
        Item* item = handle.get();
        std::int32_t column = -1;
        std::int32_t row = -1;
        item->getContentGumpPosition(column, row);
        const int at = findCell(column, row, true);
        // When two items store the same cell, the first one found keeps it and the second waits
        // for a free cell. Placing all stored positions first keeps a homeless item from taking a
        // cell another item remembers.
        if (at >= 0 && !cells_[static_cast<std::size_t>(at)].used) {
            int index = -1;
            placeItemGump(item, index, column, row, true);
        } else {
            unplaced.push_back(handle);
        }
    }
    std::vector<ItemHandle> extras;
    for (ItemHandle& handle : unplaced) {
        // index stays -1 when no cell was found, and that marks an extra. A dead item also ends up
        // there, and addOrDrop ignores it.
        int index = -1;
        if (Item::isLive(handle.get()))
            placeItemGump(handle.get(), index, 0, 0, true);
        if (index < 0)
            extras.push_back(handle);
    }
    if (extras.empty())
        return;
    // More belt items than cells: the extras leave the belt for the inventory or the ground.
    overflowing_ = true;
    for (ItemHandle& extra : extras) {
        extra.setProperty(BeltProperty, 0);
        addOrDrop(extra);
    }
    overflowing_ = false;
}

bool ToolbeltGump::isTransparentAt(int x, int y, int frame)
{
    // A hidden belt counts as transparent everywhere, so onMouse answers 0 for it.
    if (!(state & Visible))
        return true;
    return ContainerGump::isTransparentAt(x, y, frame);
}

int ToolbeltGump::onMouse(GumpEvent* event)
{
    return isTransparentAt(event->x - rect.left, event->y - rect.top, -1) ? 0 : 1;
}

void ToolbeltGump::flash(int rate)
{
    if (!(state & Visible))
        return;
    flashing_ = 1;
    rate_ = rate;
    start_ = HudHost::current().now();
    markDirty();
}

void ToolbeltGump::draw(const Rect* clip, int x, int y)
{
    if (!(state & Visible))
        return;
    const int count = HudElement::frameCount(picture_);
    // The last frame is the resting picture, and a flash runs up to it.
    int frame = count - 1;
    if (flashing_) {
        // Milliseconds times rate times 0.001 gives the frame reached. At rate 10 after 250 ms
        // that is 2; with 5 frames, 400 ms gives 4, the last one, which ends the flash.
        const double step = std::floor(static_cast<double>(HudHost::current().now() - start_) * rate_ * 0.001);
        frame = step >= count - 1 ? count - 1 : static_cast<int>(step);
        if (frame >= count - 1)
            flashing_ = 0;
    }
    if (Canvas* canvas = gumps::currentCanvas) {
        const auto shown = HudElement::frameOf(picture_, frame);
        if (!shown.empty())
            canvas->drawSprite(shown, x, y);
    }
    // While flashing, the items are left out and the belt stays dirty so that it is drawn again.
    // The draw that reaches the last frame has already cleared flashing_, so it shows the items
    // too.
    if (flashing_) {
        dirty = 1;
        return;
    }
    drawChildren(clip, x, y);
    dirty = 0;
}

// True means that the cell's gump was found and handed to useItem, not that the use succeeded.
// fromKey is set for that one call and useItem clears it on each way out.
bool ToolbeltGump::useCell(int n)
{
    if (n < 0 || n >= static_cast<int>(cells_.size()) || !cells_[static_cast<std::size_t>(n)].used)
        return false;
    for (Gump* child = children.first(); child; child = GumpList::after(child)) {
        if (child->kind() == ItemGump::Kind && static_cast<ItemGump*>(child)->cellIndex == n) {
            fromKey = 1;
            useItem(static_cast<ItemGump*>(child));
            return true;
        }
    }
    return false;
}

void ToolbeltGump::useItem(ItemGump* gump)
{
    Item* item = gump ? gump->item() : nullptr;
    ItemDragHost* host = ItemGump::dragHost();
    if (!Item::isLive(item)) {
        fromKey = 0;
        return;
    }
    // Weapons are equipped and everything else goes through its own use. If the host can't change
    // weapons now, nothing happens.
    if (host && host->isWeapon(item)) {
        if (host->canChangeWeapon()) {
            ItemHandle weapon(item);
            std::int32_t column = 0;
            std::int32_t row = 0;
            // The cell is noted before equipping, since the item may then leave it. The notes are
            // members because a deferred swap needs them after this call has returned.
            item->getContentGumpPosition(column, row);
            swapColumn = column;
            swapRow = row;
            // Unmarked before equipping so that a repopulation doesn't put the drawn weapon back
            // on the belt; a refusal restores the mark.
            weapon.setProperty(BeltProperty, 0);
            const int element = InterfaceBar::elementForItem(item);
            std::array<ItemHandle, 3> displaced;
            bool deferred = false;
            const bool accepted = host->equipWeapon(weapon, displaced, deferred);
            // A deferred change just registers callback 36 with the bar element, and
            // completeDeferredSwap later updates the bar and calls finishSwap. An immediate change
            // does both here.
            if (accepted && deferred) {
                host->setPendingAction(SwapCallback, element);
            } else if (accepted && element >= 0 && element <= InterfaceBar::Weapon) {
                host->setBarElementAvailable(element);
                if (element == InterfaceBar::Armour || element == InterfaceBar::Weapon)
                    host->flashBarElement(element);
            }
            if (accepted) {
                gump->close();
                if (!deferred)
                    finishSwap(displaced[0], displaced[1], displaced[2]);
            } else {
                // Refused: the weapon stays a belt item in its cell.
                weapon.setProperty(BeltProperty, 1);
            }
            host->refreshContainerGumps();
            refresh();
        }
    } else if (item->isUsable()) {
        const int base = baseOf(item);
        const bool spell = base == SpellItemFamily || base == ItemGump::SpellShortcutType;
        Gump* top = parent;
        while (top && top->parent)
            top = top->parent;
        const bool windows = windowsOpen(top, false);
        // Set to 1 just when the spell came from a belt key and no bag window was open; a key
        // press with the backpack open stores 0. It is written before use so that the item's own
        // handling can read it.
        if (spell)
            ItemHandle(item).setProperty(SpellUseProperty, fromKey && !windows ? 1 : 0);
        item->use(avatarItem());
        // Tests the state from before the use, so windows that the spell itself opens do not
        // trigger the closing.
        if (spell && windows)
            windowsOpen(top, true);
        refresh();
    }
    fromKey = 0;
}

void ToolbeltGump::finishSwap(ItemHandle& previous, ItemHandle& extra1, ItemHandle& extra2)
{
    ItemDragHost* host = ItemGump::dragHost();
    Item* owner = container();
    if (Item* weapon = previous.get(); Item::isLive(weapon) && owner && currentItemStore) {
        // putInto may return a different item from the one passed, so the mark and position go on
        // the result.
        if (Item* inside = putInto(owner, weapon, nullptr, false)) {
            ItemHandle put(inside);
            put.setProperty(BeltProperty, 1);
            inside->setContentGumpPosition(swapColumn, swapRow);
            // The cell is claimed before the extras are handled; otherwise addOrDrop could give it
            // to one of them.
            const int at = findCell(swapColumn, swapRow, true);
            if (at >= 0)
                cells_[static_cast<std::size_t>(at)].used = 1;
        }
    }
    for (ItemHandle* extra : {&extra1, &extra2})
        if (Item::isLive(extra->get()))
            addOrDrop(*extra);
    if (host) {
        // Clears the pending callback, since the swap is now complete.
        host->setPendingAction(0, -1);
        host->refreshContainerGumps();
    }
    refresh();
}

// Tries the belt, then the backpack, then the ground beside the avatar. An empty or dead handle is
// ignored.
void ToolbeltGump::addOrDrop(ItemHandle& item)
{
    Item* record = item.get();
    if (!Item::isLive(record))
        return;
    if (hasFreeCell()) {
        item.setProperty(BeltProperty, 1);
        bool merged = false;
        if (dropItem(item, merged, 0, 0, true))
            return;
    }
    // dropItem takes the handle by reference and may have changed it, so the item is read again.
    // The mark set for the belt attempt is also removed.
    record = item.get();
    ItemDragHost* host = ItemGump::dragHost();
    Item* avatar = avatarItem();
    item.setProperty(BeltProperty, 0);
    // Out of its container first: the backpack and the ground take items that lie in the world.
    if (record->isContained() && avatar) {
        WorldPoint away = avatar->getWorldPosition();
        away.z = LiftedHeight;
        // The handle follows the moved item if one is returned; otherwise it keeps the old one.
        if (Item* out = record->moveOutOfContainer(away))
            item = out;
        record = item.get();
    }
    // The backpack is tried only when its bar element is available and it can take the item; a
    // failed take falls through to the ground.
    if (host && host->barElementAvailable(InterfaceBar::Backpack) && BackpackIconGump::canTake(record)
        && BackpackIconGump::take(record))
        return;
    if (!avatar)
        return;
    dropBeside(item, avatar->getWorldPosition(), host);
    if (!host)
        return;
    if (Item* dropped = item.get()) {
        host->stopItemMotion(dropped);
        host->sendUsecodeEvent(dropped, 12, nullptr);
    }
    lastDropTime = host->tickCount();
    lastDropPosition = avatar->getWorldPosition();
}

Item* ToolbeltGump::itemAt(int n) const
{
    for (Gump* child = children.first(); child; child = GumpList::after(child))
        if (child->kind() == ItemGump::Kind && static_cast<ItemGump*>(child)->cellIndex == n)
            return static_cast<ItemGump*>(child)->item();
    return nullptr;
}

// Callers count cells from 0 while stored positions count from 1. wantX = 4 asks for column 5, row
// 1, and comes back as slotX 4, slotY 0. A wantX outside 0 to 11 passes column 0 for the first
// free cell. On failure slotX and slotY are untouched.
bool ToolbeltGump::takeItem(ItemHandle& item, int& slotX, int& slotY, int wantX, int)
{
    bool merged = false;
    const bool byCell = wantX >= 0 && wantX < CellCount;
    if (!dropItem(item, merged, byCell ? wantX + 1 : 0, 1, true))
        return false;
    std::int32_t column = 0;
    std::int32_t row = 0;
    if (Item* inside = item.get())
        inside->getContentGumpPosition(column, row);
    slotX = column - 1;
    slotY = row - 1;
    return true;
}

// Must run before a deferred swap finishes, or its callback number finds no entry.
void ToolbeltGump::registerCallbacks()
{
    FrameCallbackTable::setAnimation(SwapCallback, swapFinished);
}

// Without a current belt the displaced items are not placed, but the bar element is still updated
// and the handles are released.
void ToolbeltGump::completeDeferredSwap(int element, ItemHandle& previous, ItemHandle& extra1, ItemHandle& extra2)
{
    ToolbeltGump* belt = currentBelt ? currentBelt() : nullptr;
    if (belt)
        belt->finishSwap(previous, extra1, extra2);
    ItemDragHost* host = ItemGump::dragHost();
    if (host && element >= 0 && element <= InterfaceBar::Weapon) {
        host->setBarElementAvailable(element);
        if (element == InterfaceBar::Armour || element == InterfaceBar::Weapon)
            host->flashBarElement(element);
    }
    // Released last, because finishSwap still reads the items through these handles.
    previous.release();
    extra1.release();
    extra2.release();
}
