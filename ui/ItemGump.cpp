/*
 * Shows one item as a picture in a container window, over the bar or on the pointer, and turns
 * mouse events into using, moving or dropping it. The first move after a press starts a drag, and
 * followPointer carries the gump from parent to parent until it is over the bare world, where
 * startWorldDrag hands the item to the ItemDrag that worldDrag answers. On release dropHere picks
 * the target by the parent's kind, and the drop methods answer true once they have dealt with the
 * item. finish closes the gump when its item has gone elsewhere.
 */
#include "ui/ItemGump.h"

#include "Gumps/GumpLibrary.h"
#include "audio/archives/SoundTemplate.h"
#include "core/Canvas.h"
#include "magic/MagicManager.h"
#include "ui/ContainerGump.h"
#include "ui/HudElement.h"
#include "ui/HudHost.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemAnchoredGump.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemDragHost.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/TypeNameManager.h"

// Null until it is set, and the callback may itself answer null, so users test both and go on
// without a world drag.
ItemDrag* (*ItemGump::worldDrag)() = nullptr;

namespace itemgump {

std::uint16_t serial = 0;

// The key of the one window in which a dropped spell shortcut survives (see destroySpellShortcut).
constexpr int ToolbeltKey = 2;
constexpr int SpellProperty = 20;

// Answers -1 without an item or a known type, so callers may ask before testing the item for null.
int baseOf(const Item* item)
{
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

bool isWindow(const Gump* gump)
{
    return gump && gump->kind() == ContainerGump::Kind;
}

// The kind is tested first because the static_cast is valid only for a gump of that kind.
bool isBackpackIcon(const Gump* gump)
{
    return gump && gump->kind() == HudElement::Kind
           && static_cast<const HudElement*>(gump)->getIndex() == InterfaceBar::Backpack;
}

// The "Destroy" category of the item's sound template, played by template rather than on the
// item, so that it outlasts the item destroyed right after; silent without template or category.
void playDestroySound(Item* item)
{
    SoundTemplate sounds;
    SoundTemplateHeader header;
    if (!item->loadSoundTemplate(&sounds) || !sounds.getHeader(&header))
        return;
    HudHost& hud = HudHost::current();
    const int category = hud.findSoundCategory("Destroy");
    if (category >= 0)
        hud.playTemplate(static_cast<int>(header.id), category);
}

} // namespace itemgump

ItemDragHost* ItemGump::dragHost()
{
    ItemDrag* drag = worldDrag ? worldDrag() : nullptr;
    return drag ? &drag->host() : nullptr;
}

int ItemGump::itemGumpShape(const Item* item)
{
    if (!Item::isLive(item))
        return DefaultPicture;
    // The spell is held in the upper 16 bits of property 20: a value of 0x00070002 asks for the
    // icon of spell 7.
    if (item->type() == SpellShortcutType)
        return MagicManager::getSpellIconType((item->getProperty(itemgump::SpellProperty) >> 16) & 0xFFFF);
    std::int16_t shape = DefaultPicture;
    if (typeNameManager && typeNameManager->getGumpShape(item->type(), shape))
        return shape;
    return DefaultPicture;
}

ItemGump::ItemGump(Gump* parentGump, Item* shown, int x, int y, int cellColumn, int cellRow, bool onPointer)
    : DraggableGump(GumpId(GumpId::make(Kind, ++itemgump::serial)), parentGump), column(cellColumn), row(cellRow)
{
    owner = itemgump::isWindow(parentGump) ? static_cast<ContainerGump*>(parentGump) : nullptr;
    setItem(shown, x, y, onPointer);
}

ItemGump::~ItemGump() = default;

Item* ItemGump::item() const
{
    Item* shown = item_.get();
    return Item::isLive(shown) ? shown : nullptr;
}

// On the pointer, x and y are the centre of the picture; otherwise they are its top left corner. A
// grab offset of half the size keeps the picture centred as it moves, unless a drag already runs
// with an offset of its own.
void ItemGump::setItem(Item* shown, int x, int y, bool onPointer)
{
    item_ = shown;
    if (onPointer) {
        rect = Rect{x - Size / 2, y - Size / 2, x + Size / 2, y + Size / 2};
        captureMouse();
        if (!dragging) {
            dragging = 1;
            grabX = Size / 2;
            grabY = Size / 2;
        }
    } else {
        rect = Rect{x, y, x + Size, y + Size};
    }
    surface.moveTo(rect.left, rect.top);
    // Tells an item put on the pointer from a drag begun on this gump; release and cancel choose
    // the way back by it.
    attached = onPointer ? 1 : 0;
    picture_ = HudElement::loadBitmap(itemGumpShape(shown));
}

void ItemGump::draw(const Rect* clip, int x, int y)
{
    if (Canvas* canvas = gumps::currentCanvas) {
        const auto frame = HudElement::frameOf(picture_, 0);
        if (!frame.empty())
            canvas->drawSprite(frame, x, y);
    }
    drawChildren(clip, x, y);
}

Gump* ItemGump::root() const
{
    Gump* top = parent;
    while (top && top->parent)
        top = top->parent;
    return top;
}

// The window may have been closed since this gump was made, so owner is looked up by address among
// the root's children and not dereferenced here. Null also when the gump was not made inside a
// window.
ContainerGump* ItemGump::liveOwner() const
{
    Gump* top = root();
    if (!owner || !top)
        return nullptr;
    for (Gump* child = top->children.first(); child; child = GumpList::after(child))
        if (child == owner)
            return owner;
    return nullptr;
}

void ItemGump::finish()
{
    // Asked before close, while this gump still knows its parent, so that the picture is cleared
    // from it.
    if (parent)
        parent->redraw();
    close();
}

bool ItemGump::cancelDrag()
{
    if (!dragging)
        return false;
    releaseMouse();
    if (attached) {
        returnItem();
        return true;
    }
    ContainerGump* from = liveOwner();
    ItemHandle handle(item());
    if (from)
        from->takeOut(handle.get());
    finish();
    bool merged = false;
    return from && from->dropItem(handle, merged, column, row, true);
}

// Answers 0 while the pointer is over the present parent, which leaves the move to the caller, and
// 1 when the world was reached or the gump has changed parents and is already placed.
int ItemGump::followPointer(GumpEvent* event, bool& overWorld)
{
    overWorld = false;
    Gump* top = root();
    if (!top || !parent)
        return 0;
    int x = event->x;
    int y = event->y;
    // The event is relative to the parent; adding each corner on the way up makes it relative to
    // the root. In a window at 100, 50 an event at 20, 30 becomes 120, 80.
    for (Gump* g = parent; g && g != top; g = g->parent) {
        x += g->rect.left;
        y += g->rect.top;
    }
    // This gump lies under the pointer itself, so it is left out, and so are other item gumps:
    // wanted is the window or bar element behind them.
    Gump* hit = top->hitTestExcluding(x, y, this, static_cast<int>(Kind));
    if (hit == parent)
        return 0;
    if (!hit || hit == top) {
        overWorld = true;
        return 1;
    }
    // The capture is let go for the change of parent and taken again once the gump has its new
    // place.
    releaseMouse();
    Gump* old = parent;
    old->redraw();
    old->reparent(this, hit);
    if (itemgump::isWindow(old))
        static_cast<ContainerGump*>(old)->takeOut(item());
    hit->redraw();
    // Now into the new parent's coordinates: 120, 80 over a window at 110, 60 becomes 10, 20, from
    // which the grab offset is then taken.
    for (Gump* g = hit; g && g != top; g = g->parent) {
        x -= g->rect.left;
        y -= g->rect.top;
    }
    moveTo(x - grabX, y - grabY);
    captureMouse();
    return 1;
}

bool ItemGump::destroySpellShortcut()
{
    Item* shown = item();
    if (!shown || itemgump::baseOf(shown) != SpellShortcutType)
        return false;
    // Answering false here lets a shortcut go on to an ordinary drop in the toolbelt window;
    // dropped on another target it is used up.
    if (itemgump::isWindow(parent) && static_cast<ContainerGump*>(parent)->getKey() == itemgump::ToolbeltKey)
        return false;
    if (ItemDrag* drag = worldDrag ? worldDrag() : nullptr)
        drag->sourceGump = nullptr;
    // The sound template is read from the item, so this must come before the item is destroyed.
    itemgump::playDestroySound(shown);
    item_.destroy();
    finish();
    return true;
}

// Gold and arrows dropped on the backpack icon or in a window of the avatar's belongings go to the
// avatar's supply, whichever cell was pointed at.
bool ItemGump::dropCoinsOrArrows()
{
    Item* shown = item();
    const int base = itemgump::baseOf(shown);
    const bool arrows = base == MapItemStore::arrowsBaseType;
    if (!shown || (base != MapItemStore::goldBaseType && !arrows))
        return false;
    // The window may show the avatar itself or a container at any depth inside it; type 0 is the
    // test in both cases.
    const bool avatarWindow = itemgump::isWindow(parent) && [this] {
        Item* box = static_cast<ContainerGump*>(parent)->container();
        Item* outer = box ? box->getOutermostContainer() : nullptr;
        return (box && box->type() == 0) || (Item::isLive(outer) && outer->type() == 0);
    }();
    ItemDragHost* host = dragHost();
    Item* avatar = host ? host->avatarItem() : nullptr;
    // The avatar was got through host, so past this line host is known to be set and is not tested
    // again.
    if ((!avatarWindow && !itemgump::isBackpackIcon(parent)) || !Item::isLive(avatar) || !currentItemStore)
        return false;
    ItemHandle overflow;
    if (arrows)
        addArrowsToAvatar(item_, overflow, host->quiver(), avatar);
    else
        addGoldToAvatar(item_, overflow, avatar);
    // Adding may have used the pile up, so the item is asked for again. What is left goes into the
    // avatar as a pile, and item_ then follows the item putInto answered, so that the property is
    // set on that one.
    if (Item* pile = item()) {
        host->playPickupSound(pile, 1);
        if (Item* inside = ContainerGump::putInto(avatar, pile, nullptr, true)) {
            item_ = inside;
            if (arrows && !host->quiver())
                host->equipQuiver(inside);
            item_.setProperty(ContainerGump::SupplyProperty, 1);
        }
    }
    ContainerGump::dropBeside(overflow, avatar->getWorldPosition(), host);
    host->refreshContainerGumps();
    finish();
    return true;
}

bool ItemGump::dropOnHudElement()
{
    // The special kinds are settled before any general placing. When either answers true the gump
    // is already finished, so nothing may follow but the return.
    if (destroySpellShortcut() || dropCoinsOrArrows())
        return true;
    ItemDragHost* host = dragHost();
    if (!itemgump::isBackpackIcon(parent) || !host || !item())
        return false;
    // Three takers are tried in turn and the first success wins: the backpack, then the toolbelt,
    // then stowItem.
    bool taken = host->takeIntoBackpack(item());
    if (!taken)
        taken = host->toolbeltTake(item());
    if (!taken)
        taken = stowItem(item_, *host);
    if (!taken)
        return false;
    host->refreshContainerGumps();
    finish();
    return true;
}

bool ItemGump::dropOnContainer(int x, int y)
{
    if (destroySpellShortcut() || dropCoinsOrArrows())
        return true;
    if (!itemgump::isWindow(parent) || !item())
        return false;
    auto* window = static_cast<ContainerGump*>(parent);
    bool merged = false;
    if (!window->canAccept(item()) || !window->dropItem(item_, merged, x, y, false))
        return false;
    if (ItemDrag* drag = worldDrag ? worldDrag() : nullptr)
        drag->sourceGump = nullptr;
    // An accepted drop leaves the item gone, merged or placed. Only when it is placed does this
    // gump live on, as the item's picture in the window.
    if (!item()) {
        finish();
        return true;
    }
    if (merged) {
        window->releaseCell(item());
        finish();
        return true;
    }
    if (window->getKey() > 0)
        if (ItemDragHost* host = dragHost())
            lootCoinsAndArrows(item(), *host);
    // Clearing all three ends the drag without closing the gump; otherwise the next move would go
    // on dragging it.
    attached = 0;
    dragPending = 0;
    dragging = 0;
    window->refresh();
    if (ItemDragHost* host = dragHost())
        host->refreshContainerGumps();
    return true;
}

bool ItemGump::dropOnBag(int x, int y)
{
    if (destroySpellShortcut() || dropCoinsOrArrows())
        return true;
    Gump* top = root();
    Item* shown = item();
    if (!top || !shown)
        return false;
    for (Gump* g = parent; g && g != top; g = g->parent) {
        x += g->rect.left;
        y += g->rect.top;
    }
    // Unlike in followPointer, item gumps must be found here, since the bag aimed at is one; hence
    // -1 in place of Kind.
    Gump* hit = top->hitTestExcluding(x, y, this, -1);
    if (!hit || hit->kind() != Kind)
        return false;
    Item* bag = static_cast<ItemGump*>(hit)->item();
    if (!bag || bag->type() != ContainerGump::BagType || bag == shown)
        return false;
    ItemDragHost* host = dragHost();
    Item* outer = bag->getOutermostContainer();
    const bool inInventory = Item::isLive(outer) && outer->type() == 0;
    const int element = InterfaceBar::elementForItem(shown);
    // Elements 5 to 9 are parts of the interface: dropped on a bag among the avatar's belongings,
    // such an item makes its element available and is used up. Armour and weapons, 3 and 4, go on
    // into the bag as items.
    if (inInventory && element > InterfaceBar::Weapon) {
        if (host)
            host->setBarElementAvailable(element);
        item_.destroy();
        if (host)
            host->refreshContainerGumps();
        finish();
        return true;
    }
    bool merged = false;
    if (!bag->canAccept(shown, merged))
        return false;
    if (inInventory) {
        const int base = itemgump::baseOf(shown);
        // Gold and arrows that dropCoinsOrArrows left alone are not put into such a bag; false
        // lets dropHere try the window instead.
        if (base == MapItemStore::goldBaseType || base == MapItemStore::arrowsBaseType)
            return false;
        if (host && element >= 0)
            host->setBarElementAvailable(element);
        if (host)
            host->playPickupSound(shown, 0);
    }
    if (!ContainerGump::putInto(bag, shown, nullptr, true))
        return false;
    if (host)
        host->refreshContainerGumps();
    finish();
    return true;
}

void ItemGump::returnItem()
{
    ItemDrag* drag = worldDrag ? worldDrag() : nullptr;
    Item* shown = item();
    if (drag && shown) {
        Gump* source = drag->sourceGump;
        Gump* top = root();
        bool open = false;
        // The source window may have closed during the drag, so its address is only compared until
        // it is found among the root's children; the kind test and the cast come after.
        for (Gump* child = top ? top->children.first() : nullptr; child && !open; child = GumpList::after(child))
            open = child == source;
        if (open && itemgump::isWindow(source)) {
            bool merged = false;
            // The drag stores a slot one less than the gump's column and row: column 3 is kept as
            // 2 and goes back as 2 + 1.
            static_cast<ContainerGump*>(source)->dropItem(item_, merged, drag->sourceSlotX + 1, drag->sourceSlotY + 1, true);
        } else if (drag->fromBody || drag->fromEquipment) {
            drag->host().putBackOnAvatar(shown, *drag);
        }
        drag->cancel();
    }
    finish();
}

void ItemGump::startWorldDrag(GumpEvent* event)
{
    ItemDrag* drag = worldDrag ? worldDrag() : nullptr;
    if (!drag) {
        cancelDrag();
        return;
    }
    ItemHandle shown(item());
    // Only a drag begun on this gump records its source here; for an attached item the source
    // already in the drag is kept.
    if (!attached) {
        ContainerGump* from = liveOwner();
        if (from)
            from->takeOut(shown.get());
        drag->sourceGump = from;
        drag->sourceSlotX = column - 1;
        drag->sourceSlotY = row - 1;
        drag->heldItem = shown;
    }
    // Copied before begin and cancel run, as both work on the drag that holds these fields.
    Gump* source = drag->sourceGump;
    const int sx = drag->sourceSlotX;
    const int sy = drag->sourceSlotY;
    if (!drag->begin(shown.get(), *event)) {
        // The world refused the item: back to where it came from.
        drag->cancel();
        if (itemgump::isWindow(source) && source == liveOwner()) {
            bool merged = false;
            static_cast<ContainerGump*>(source)->dropItem(shown, merged, sx + 1, sy + 1, true);
        }
    }
    finish();
}

bool ItemGump::dropHere(int x, int y)
{
    // A bag lying in the window is tried first; otherwise the window would take a drop aimed at
    // the bag.
    if (itemgump::isWindow(parent))
        return dropOnBag(x, y) || dropOnContainer(x, y);
    if (parent && parent->kind() == HudElement::Kind)
        return dropOnHudElement();
    return false;
}

int ItemGump::onMouse(GumpEvent* event)
{
    switch (event->type) {
    case GumpEvent::LeftDown:
        pressed = 1;
        DraggableGump::onMouse(event);
        return 1;
    case GumpEvent::Move: {
        // Any movement spoils the click, so that the release after it does not use the item.
        pressed = 0;
        if (dragPending && !dragging) {
            if (ItemDrag* drag = worldDrag ? worldDrag() : nullptr) {
                drag->sourceGump = parent;
                drag->sourceSlotX = column - 1;
                drag->sourceSlotY = row - 1;
            }
            if (itemgump::isWindow(parent))
                static_cast<ContainerGump*>(parent)->releaseCell(item());
            dragPending = 0;
            dragging = 1;
            surface.bringToFront();
            // The pointer's distance from the picture's corner, kept through the drag: grabbed at
            // 110 with the left edge at 100 it is 10, and a later event at 150 moves the edge to
            // 140.
            grabX = event->x - rect.left;
            grabY = event->y - rect.top;
            Gump* top = root();
            // Text and container windows open for the item would stay behind when it is carried
            // off, so they are closed as the drag starts.
            closeItemGumps(top, item());
            closeContainerGumpsOf(top, item());
        }
        if (!dragging)
            return 0;
        rightPressed = 0;
        Gump* before = parent;
        bool overWorld = false;
        const int moved = followPointer(event, overWorld);
        if (overWorld) {
            releaseMouse();
            startWorldDrag(event);
        } else if (!moved) {
            moveTo(event->x - grabX, event->y - grabY);
            before->redraw();
        }
        return 1;
    }
    case GumpEvent::LeftUp: {
        releaseMouse();
        // An attached item goes back by the source kept in the world drag; a drag begun on this
        // gump relies on its own window instead, below.
        if (dragging && attached) {
            if (!dropHere(event->x, event->y))
                returnItem();
            return 1;
        }
        if (dragging) {
            ContainerGump* from = liveOwner();
            if (from)
                from->takeOut(item());
            if (!dropHere(event->x, event->y)) {
                ItemHandle handle(item());
                finish();
                bool merged = false;
                if (from)
                    from->dropItem(handle, merged, column, row, true);
            }
            return 1;
        }
        if (pressed && itemgump::isWindow(parent))
            static_cast<ContainerGump*>(parent)->useItem(this);
        pressed = 0;
        // Using the item may have ended this gump, so the base class gets the release only if the
        // gump is still valid.
        if (guardValid())
            DraggableGump::onMouse(event);
        return 1;
    }
    // Answered as handled, so that right button events reach neither DraggableGump nor the default
    // case.
    case GumpEvent::RightUp:
    case GumpEvent::RightDown:
        return 1;
    default:
        return DraggableGump::onMouse(event);
    }
}
