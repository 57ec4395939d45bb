/*
 * Shows the contents of an item as a window of cells and moves items into and out of it. Binding a
 * container picks a layout row, builds the cells and lets populate show the contents in them;
 * refresh closes the item gumps and repeats the last two steps. An item stores its own cell as a
 * column and row counted from 1, so the arrangement survives a rebuild. Drops go through dropItem
 * and removals through liftOut, while contents that find no cell are put into the world beside the
 * owner.
 */
#include "ui/ContainerGump.h"

#include <cstdlib>

#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "core/CrashBox.h"
#include "core/Shape.h"
#include "ui/HudElement.h"
#include "ui/BackpackWindowGump.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemGump.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemDragHost.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/TypeNameManager.h"

// Optional hook, null until set, so it is tested before each call.
void (*ContainerGump::updatePointerMode)() = nullptr;

namespace containergump {

// Raised before use, so the first window gets 1; after 65535 it wraps to 0.
std::uint16_t serial = 0;

// A row is found by item type and window key together: the three rows of type 0 differ just in
// their key.
constexpr ContainerLayout Layouts[] = {
    {0, 1, 557, -25, 5, 4, 5, 1, 1, 110, 124, 0, 0},
    {0, 2, 565, 78, 379, 1, 12, 1, 1, 37, 44, 4, 6},
    {0, 3, 563, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {ContainerGump::BagType, 0, 513, 300, 5, 3, 3, 2, 2, 78, 86, 0, 0},
};

int baseOf(const Item* item)
{
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

bool isGoldOrArrows(const Item* item)
{
    const int base = baseOf(item);
    return base == MapItemStore::goldBaseType || base == MapItemStore::arrowsBaseType;
}

// Collects the matching children first and closes them afterwards, so that a close which changes
// the child list cannot upset the walk over it.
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

} // namespace containergump

ContainerGump::ContainerGump(Gump* parentGump)
    : DraggableGump(GumpId(GumpId::make(Kind, ++containergump::serial)), parentGump)
{
    eventMask = 0xFFFFFFFFu;
    tag = 0;
}

ContainerGump::ContainerGump(Gump* parentGump, Item* containerItem, int kind, int x, int y) : ContainerGump(parentGump)
{
    key_ = kind;
    tag = kind;
    ContainerGump::bindAt(containerItem, x, y);
}

ContainerGump::~ContainerGump()
{
    // Only bag and backpack windows free the pointer; the belt leaves it as it is.
    if (updatePointerMode && key_ < 2)
        updatePointerMode();
}

// Answers null once the bound item is no longer live, so callers test the result instead of
// keeping a pointer of their own.
Item* ContainerGump::container() const
{
    Item* item = container_.get();
    return Item::isLive(item) ? item : nullptr;
}

ItemHandle ContainerGump::getContainer() const
{
    return ItemHandle(container());
}

// Tries three places in turn: a spot found with the host's help, the nearest free place, and at
// last the point itself, free or not. An item that is dead or still contained is left alone, so it
// must be lifted out before.
void ContainerGump::dropBeside(ItemHandle& item, const WorldPoint& point, ItemDragHost* host)
{
    Item* record = item.get();
    if (!Item::isLive(record) || record->isContained())
        return;
    if (host && findDropSpot(item, point, *host))
        return;
    if (!item.placeNearestFree(point))
        item.place(point, record->getOrientation(), false);
}

// Moves an item from wherever it is into box and answers the record to use from then on, which
// callers must take in place of the old pointer. An item already in box comes back unchanged, and
// null means it was not added.
Item* ContainerGump::putInto(Item* box, Item* item, bool* merged, bool mergePiles)
{
    if (merged)
        *merged = false;
    if (!Item::isLive(box) || !Item::isLive(item) || !currentItemStore)
        return nullptr;
    if (item->isContained()) {
        if (item->getContainer() == box)
            return item;
        // Removal may answer another record or none, so the result replaces item and is checked
        // before it is added.
        item = item->removeFromContainer();
        if (!Item::isLive(item))
            return nullptr;
    }
    return currentItemStore->addToContainer(box, item, merged, mergePiles);
}

// Packs two numbers of 15 bits, each with its sign in the top bit of its half, x in the upper
// half. The position (-25, 5) becomes 0x80190005. Magnitudes above 32767 lose their higher bits.
std::int32_t ContainerGump::encodePosition(int x, int y)
{
    const std::uint32_t hx = (static_cast<std::uint32_t>(std::abs(x)) & 0x7FFF) | (x < 0 ? 0x8000u : 0u);
    const std::uint32_t hy = (static_cast<std::uint32_t>(std::abs(y)) & 0x7FFF) | (y < 0 ? 0x8000u : 0u);
    return static_cast<std::int32_t>(hx << 16 | hy);
}

bool ContainerGump::decodePosition(std::int32_t value, int& x, int& y)
{
    // Zero stands for no stored position, and open then falls back to the layout's place.
    if (value == 0)
        return false;
    const auto bits = static_cast<std::uint32_t>(value);
    x = static_cast<int>((bits >> 16) & 0x7FFF) * ((bits & 0x80000000u) ? -1 : 1);
    y = static_cast<int>(bits & 0x7FFF) * ((bits & 0x8000u) ? -1 : 1);
    return true;
}

const ContainerLayout* ContainerGump::findContainerLayout(int key, const Item* item)
{
    const int type = item ? item->type() : 0;
    for (const ContainerLayout& row : containergump::Layouts)
        if (row.type == type && row.key == key)
            return &row;
    return nullptr;
}

// Goes row by row, so the index order is left to right, then down, and findFreeCell fills the
// window in that order.
std::vector<ContainerCell> ContainerGump::cellsOf(const ContainerLayout& layout)
{
    std::vector<ContainerCell> cells;
    for (int r = 0; r < layout.rows; ++r)
        for (int c = 0; c < layout.columns; ++c) {
            ContainerCell cell;
            // The integer division adds one groupGap per full group to the left: with groups of 4
            // and a gap of 6, columns 0 to 3 add 0, 4 to 7 add 6 and 8 to 11 add 12. A groupSize
            // of 0 means no groups and must not reach the division.
            cell.left = layout.originX + c * (layout.columnGap + CellSize)
                        + (layout.groupSize != 0 ? c / layout.groupSize * layout.groupGap : 0);
            cell.top = layout.originY + r * (layout.rowGap + CellSize);
            cell.right = cell.left + CellSize - 1;
            cell.bottom = cell.top + CellSize - 1;
            cell.column = c + 1;
            cell.row = r + 1;
            cells.push_back(cell);
        }
    return cells;
}

void ContainerGump::applyLayout(int x, int y)
{
    // Without a matching row the window keeps the layout it already has.
    if (const ContainerLayout* row = findContainerLayout(key_, container()))
        layout_ = *row;
    picture_ = HudElement::loadBitmap(layout_.bitmap);
    const auto frame = HudElement::frameOf(picture_, 0);
    // The window takes the size of its picture's frame 0; without one, the size is reckoned from
    // the cell grid.
    const int w = frame.empty() ? layout_.originX + layout_.columns * (CellSize + layout_.columnGap) : HudElement::frameWidth(frame);
    const int h = frame.empty() ? layout_.originY + layout_.rows * (CellSize + layout_.rowGap) : HudElement::frameHeight(frame);
    rect = Rect{x, y, x + w, y + h};
    surface.moveTo(x, y);
}

void ContainerGump::buildCells()
{
    cells_ = cellsOf(layout_);
}

void ContainerGump::bindAt(Item* item, int x, int y)
{
    // The order matters: the layout row is looked up by the container, the cells are made from the
    // layout, and populate needs the cells.
    container_ = item;
    applyLayout(x, y);
    logMessage("container: open %d key %d at %d %d\n", Item::isLive(item) ? item->type() : -1, key_, rect.left, rect.top);
    buildCells();
    populate();
    markDirty();
    if (updatePointerMode && key_ < 2)
        updatePointerMode();
}

void ContainerGump::open(Item* item)
{
    container_ = item;
    int x = 0;
    int y = 0;
    const ContainerLayout* row = findContainerLayout(key_, item);
    // A position stored on the item by an earlier drag wins over the place given in the layout
    // row.
    if (!Item::isLive(item) || !decodePosition(item->getProperty(PositionProperty), x, y)) {
        x = row ? row->x : layout_.x;
        y = row ? row->y : layout_.y;
    }
    bindAt(item, x, y);
}

void ContainerGump::setContainer(Item* item)
{
    // Just the contents change here; the layout, picture and place of the window stay as they
    // were.
    container_ = item;
    refresh();
}

void ContainerGump::closeItemGumps()
{
    // A gump being dragged is spared, since closing it would end the drag under the pointer.
    containergump::closeChildren(this, [](Gump* child) { return child->kind() == ItemGump::Kind && !child->isBeingDragged(); });
}

void ContainerGump::refresh()
{
    closeItemGumps();
    // Rebuilding the cells clears their used marks; without it populate would find the old cells
    // still taken.
    buildCells();
    populate();
    markDirty();
}

void ContainerGump::markDirty()
{
    dirty = 1;
    redraw();
}

bool ContainerGump::hasFreeCell() const
{
    return findFreeCell() >= 0;
}

int ContainerGump::findFreeCell() const
{
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (!cells_[i].used)
            return static_cast<int>(i);
    return -1;
}

// With byCell, x and y are a column and row counted from 1; otherwise they are a point within the
// window. Answers an index into cells_, or -1.
int ContainerGump::findCell(int x, int y, bool byCell) const
{
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const ContainerCell& c = cells_[i];
        const bool hit = byCell ? (c.column == x && c.row == y) : (c.left <= x && x < c.right && c.top <= y && y < c.bottom);
        if (hit)
            return static_cast<int>(i);
    }
    return -1;
}

// True for the avatar itself, which is type 0, and for a container at any depth inside it.
bool ContainerGump::inAvatarInventory() const
{
    Item* item = container();
    if (!item)
        return false;
    if (item->type() == 0)
        return true;
    Item* outer = item->getOutermostContainer();
    return Item::isLive(outer) && outer->type() == 0;
}

// The index must be a valid one. The cell is also written to the item, which is how the next
// populate puts it back in the same place.
ItemGump* ContainerGump::showInCell(Item* item, int index)
{
    ContainerCell& cell = cells_[static_cast<std::size_t>(index)];
    cell.used = 1;
    item->setContentGumpPosition(cell.column, cell.row);
    ItemGump* shown = nullptr;
    // An item that still has a gump here, such as one spared by closeItemGumps, gets that gump
    // moved instead of a second one.
    for (Gump* child = children.first(); child && !shown; child = GumpList::after(child))
        if (child->kind() == ItemGump::Kind && static_cast<ItemGump*>(child)->item() == item)
            shown = static_cast<ItemGump*>(child);
    if (!shown)
        shown = new ItemGump(this, item, cell.left, cell.top, cell.column, cell.row, false);
    shown->moveTo(cell.left, cell.top);
    shown->cellIndex = index;
    shown->column = cell.column;
    shown->row = cell.row;
    markDirty();
    return shown;
}

// Prefers the asked cell and falls back to the first free one. An index of -1 with a null result
// means nothing was shown, which dropItem uses to send the item to overflow.
ItemGump* ContainerGump::placeItemGump(Item* item, int& index, int x, int y, bool byCell)
{
    index = -1;
    if (!Item::isLive(item))
        return nullptr;
    int at = findCell(x, y, byCell);
    if (at < 0 || cells_[static_cast<std::size_t>(at)].used)
        at = findFreeCell();
    if (at < 0)
        return nullptr;
    index = at;
    return showInCell(item, at);
}

void ContainerGump::overflow(Item* item)
{
    Item* owner = container();
    if (!owner)
        return;
    // The owner's world position serves for both steps, because the item has to leave the
    // container before dropBeside will accept it.
    ItemHandle handle(liftOut(item, owner->getWorldPosition()));
    if (!Item::isLive(handle.get()))
        return;
    dropBeside(handle, owner->getWorldPosition(), ItemGump::dragHost());
}

bool ContainerGump::shows(const Item* item) const
{
    // Contents marked as supply stay in the container without a gump or a cell.
    return item->getProperty(SupplyProperty) == 0;
}

void ContainerGump::populate()
{
    Item* owner = container();
    if (!owner)
        return;
    // Items whose stored cell is missing or already taken go to the first free cell afterwards.
    std::vector<ItemHandle> unplaced;
    // Nothing is lifted out during this walk, since overflow would change the sibling chain being
    // followed. Of two items that both store column 2, row 1, the first keeps the cell and the
    // second waits in unplaced.
    for (Item* item = owner->getFirstContent(); item; item = item->getNextSibling()) {
        if (!shows(item))
            continue;
        std::int32_t column = -1;
        std::int32_t row = -1;
        item->getContentGumpPosition(column, row);
        const int at = findCell(column, row, true);
        if (at < 0 || cells_[static_cast<std::size_t>(at)].used)
            unplaced.emplace_back(item);
        else
            showInCell(item, at);
    }
    // Handles are checked again here, as dropping one item into the world may affect those still
    // waiting.
    for (ItemHandle& handle : unplaced) {
        Item* item = handle.get();
        if (!Item::isLive(item))
            continue;
        const int at = findFreeCell();
        if (at >= 0)
            showInCell(item, at);
        else
            overflow(item);
    }
}

bool ContainerGump::canAccept(Item* item)
{
    Item* owner = container();
    bool merged = false;
    return owner && Item::isLive(item) && owner->canAccept(item, merged);
}

// Tries to put the item into this window's container. True means the drop was dealt with, though
// the handle may by then name another record or a destroyed one; callers must read the handle
// again and not keep the old pointer.
bool ContainerGump::dropItem(ItemHandle& handle, bool& merged, int x, int y, bool byCell)
{
    merged = false;
    Item* item = handle.get();
    Item* owner = container();
    if (!owner || !Item::isLive(item) || !currentItemStore)
        return false;
    ItemDragHost* host = ItemGump::dragHost();
    const bool avatarWindow = inAvatarInventory();
    const int element = InterfaceBar::elementForItem(item);
    const bool backpackOn = host && host->barElementAvailable(InterfaceBar::Backpack);
    // In the avatar's inventory such an item is used up: it switches on its bar element and never
    // takes a cell.
    if (avatarWindow && element >= InterfaceBar::Compass) {
        if (host)
            host->setBarElementAvailable(element);
        handle.destroy();
        return true;
    }
    if (!owner->canAccept(item, merged)) {
        handle.setProperty(BeltProperty, 0);
        return false;
    }
    // The avatar's own item is its own outermost container: its windows and the belt count too.
    Item* outer = owner->getOutermostContainer();
    if (host && Item::isLive(outer) && outer->type() == 0) {
        if (element >= 0 && element <= InterfaceBar::Weapon)
            host->setBarElementAvailable(element);
        host->playPickupSound(item, 0);
    }
    if (owner->type() == 0 && containergump::isGoldOrArrows(item)) {
        const bool arrows = containergump::baseOf(item) == MapItemStore::arrowsBaseType;
        // Receives what the avatar cannot take; an empty handle is harmless later, as dropBeside
        // returns at once for it.
        ItemHandle overflowPile;
        if (arrows)
            addArrowsToAvatar(handle, overflowPile, host ? host->quiver() : nullptr, owner);
        else
            addGoldToAvatar(handle, overflowPile, owner);
        // The handle is still live when the pile was not wholly absorbed, and just then does it
        // need a place in the container.
        if (Item::isLive(handle.get())) {
            bool pileMerged = false;
            Item* inside = putInto(owner, handle.get(), &pileMerged, backpackOn);
            if (inside) {
                handle = inside;
                merged = pileMerged;
                if (backpackOn) {
                    // With the backpack element available the pile becomes hidden supply, so the
                    // cell step below passes over it.
                    handle.setProperty(SupplyProperty, 1);
                    if (arrows && host && !host->quiver())
                        host->equipQuiver(inside);
                }
            }
        }
        dropBeside(overflowPile, owner->getWorldPosition(), host);
    } else {
        bool pileMerged = false;
        Item* inside = putInto(owner, item, &pileMerged, false);
        if (!inside)
            return false;
        handle = inside;
        merged = pileMerged;
    }
    Item* now = handle.get();
    // A cell is given just to a separate record that is still in a container and not supply; a
    // merged item is already shown by the pile it joined.
    if (!merged && Item::isLive(now) && now->isContained() && now->getProperty(SupplyProperty) == 0) {
        int index = -1;
        placeItemGump(now, index, x, y, byCell);
        // No cell is free: the item goes where populate sends contents that find no cell.
        if (index < 0)
            overflow(now);
    }
    return true;
}

bool ContainerGump::takeOut(Item* item)
{
    if (!Item::isLive(item) || !(item->flags() & ContainedFlag))
        return false;
    if (!liftOut(item, item->getWorldPosition()))
        return false;
    // The rebuild closes the item's gump and frees its cell, since populate no longer meets it
    // among the contents.
    refresh();
    return true;
}

// Takes x and y from the point but always sets the height to LiftedHeight. The belt and supply
// marks belong to the old container; a supply mark left in place would keep the item hidden after
// a later drop.
Item* ContainerGump::liftOut(Item* item, const WorldPoint& point)
{
    Item* out = item->moveOutOfContainer(WorldPoint(point.x, point.y, static_cast<std::int16_t>(LiftedHeight)));
    if (!Item::isLive(out))
        return nullptr;
    ItemHandle handle(out);
    handle.setProperty(BeltProperty, 0);
    handle.setProperty(SupplyProperty, 0);
    return handle.get();
}

void ContainerGump::releaseCell(Item* item)
{
    if (!Item::isLive(item))
        return;
    std::int32_t column = -1;
    std::int32_t row = -1;
    item->getContentGumpPosition(column, row);
    const int at = findCell(column, row, true);
    if (at >= 0)
        cells_[static_cast<std::size_t>(at)].used = 0;
    // No cell has this column and row, so a later populate treats the item as unplaced and gives
    // it the first free cell.
    item->setContentGumpPosition(0xFFFF, 0xFFFF);
    markDirty();
}

bool ContainerGump::closesOnUse(Item* item) const
{
    if (!Item::isLive(item))
        return false;
    const int base = containergump::baseOf(item);
    const int type = item->type();
    if (base == 826) {
        std::int32_t entry = -1;
        if (typeNameManager && typeNameManager->getEntryNumber(type, entry) && entry >= 1)
            return true;
    }
    return (type >= 833 && type <= 840) || base == 5522 || base == 5699;
}

void ContainerGump::useItem(ItemGump* gump)
{
    Item* item = gump ? gump->item() : nullptr;
    if (!Item::isLive(item) || !item->isUsable())
        return;
    // Decided before the use, because using the item may change or destroy it.
    const bool closing = closesOnUse(item);
    ItemDragHost* host = ItemGump::dragHost();
    item->use(host ? host->avatarItem() : nullptr);
    if (closing)
        close();
}

void ContainerGump::show()
{
    Gump::show();
    // The contents may have changed while the window was hidden, so they are read anew.
    refresh();
}

void ContainerGump::draw(const Rect* clip, int x, int y)
{
    if (!(state & Visible))
        return;
    if (Canvas* canvas = gumps::currentCanvas) {
        const auto frame = HudElement::frameOf(picture_, 0);
        if (!frame.empty())
            canvas->drawSprite(frame, x, y);
    }
    drawChildren(clip, x, y);
    dirty = 0;
}

int ContainerGump::handleEvent(GumpEvent* event, int routed)
{
    const int taken = Gump::handleEvent(event, routed);
    // A move taken by a child is also passed to the window's own onMouse.
    if (taken && event->type == GumpEvent::Move && handledByChild)
        onMouse(event);
    return taken;
}

bool ContainerGump::isTransparentAt(int x, int y, int frame)
{
    // A window without a picture is opaque over its rectangle.
    if (picture_.empty())
        return x < 0 || y < 0 || x >= width() || y >= height();
    // A negative frame asks for the last one of the picture.
    if (frame < 0)
        frame = HudElement::frameCount(picture_) - 1;
    return Shape::isTransparentAt(picture_, x, y, frame);
}

int ContainerGump::onMouse(GumpEvent* event)
{
    // The place is saved before the base class handles the release, while dragging is still set;
    // open reads it back the next time.
    if (event->type == GumpEvent::LeftUp && dragging) {
        if (Item* item = container())
            ItemHandle(item).setProperty(PositionProperty, encodePosition(rect.left, rect.top));
    }
    return DraggableGump::onMouse(event);
}

void ContainerGump::close()
{
    Item* item = container();
    logMessage("container: closed %d key %d at %d %d\n", item ? item->type() : -1, key_, rect.left, rect.top);
    if (item && (item->flags() & WindowOpenFlag)) {
        // The flag is cleared before the item is used, so a close reached again from that use
        // skips this block. The avatar, type 0, is not used at all.
        item->setFlags(item->flags() & ~WindowOpenFlag);
        if (item->type() != 0) {
            ItemDragHost* host = ItemGump::dragHost();
            item->use(host ? host->avatarItem() : nullptr);
        }
    }
    DraggableGump::close();
}

Item* ContainerGump::contentAt(int slotX, int slotY) const
{
    // Slots count from 0 and cells from 1, hence the added 1; slotAt does the reverse.
    const int at = findCell(slotX + 1, slotY + 1, true);
    if (at < 0)
        return nullptr;
    for (Gump* child = children.first(); child; child = GumpList::after(child))
        if (child->kind() == ItemGump::Kind && static_cast<ItemGump*>(child)->cellIndex == at)
            return static_cast<ItemGump*>(child)->item();
    return nullptr;
}

bool ContainerGump::slotAt(int x, int y, int& slotX, int& slotY) const
{
    const int at = findCell(x, y, false);
    if (at < 0)
        return false;
    slotX = cells_[static_cast<std::size_t>(at)].column - 1;
    slotY = cells_[static_cast<std::size_t>(at)].row - 1;
    return true;
}

void ContainerGump::rebindAvatar(Item* avatar)
{
    if (key_ == 1 && Item::isLive(avatar))
        container_ = avatar;
    refresh();
}

bool ContainerGump::putBack(ItemHandle& item, int slotX, int slotY, int)
{
    bool merged = false;
    return dropItem(item, merged, slotX + 1, slotY + 1, true);
}

ContainerGump* findBackpackGump(Gump* root)
{
    if (!root)
        return nullptr;
    for (Gump* child = root->children.first(); child; child = GumpList::after(child))
        if (child->kind() == ContainerGump::Kind && static_cast<ContainerGump*>(child)->containerKind() == 1)
            return static_cast<ContainerGump*>(child);
    return nullptr;
}

ContainerGump* openBackpackGump(Gump* root, Item* avatar)
{
    // The old window goes first, so findBackpackGump has just one to find. This happens even when
    // the avatar is not live and no new window follows.
    closeBackpackGump(root);
    if (!root || !Item::isLive(avatar))
        return nullptr;
    auto* window = new BackpackWindowGump(root);
    window->open(avatar);
    return window;
}

void closeBackpackGump(Gump* root)
{
    if (ContainerGump* gump = findBackpackGump(root))
        gump->close();
}

void closeContainerGumpsOf(Gump* root, const Item* item)
{
    containergump::closeChildren(root, [item](Gump* child) {
        // A window whose item has died answers null here, so a null item closes exactly those
        // windows.
        return child->kind() == ContainerGump::Kind && static_cast<ContainerGump*>(child)->container() == item;
    });
}
