/*
 * Shows the avatar's backpack as a container window with an arrow counter and pictures that open
 * the map, journal and spellbook. The drag host decides which pictures are available, and draw and
 * clickTarget ask the same question, so a picture that is not drawn cannot be clicked. Item
 * properties decide what appears among the contents: shows filters by them, and dropItem and
 * overflow clear them before placing an item.
 */
#include "ui/BackpackWindowGump.h"

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "core/Shape.h"
#include "npc/NPCRecord.h"
#include "ui/HudElement.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemGump.h"
#include "ui/JournalBook.h"
#include "ui/WorldMapGump.h"
#include "ui/WorldMapHost.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemDragHost.h"

namespace backpackwindowgump {

// Without a drag host, every element counts as unavailable.
bool available(int element)
{
    ItemDragHost* host = ItemGump::dragHost();
    return host && host->barElementAvailable(element);
}

void drawFrame(const std::vector<std::uint8_t>& bitmap, int index, int x, int y)
{
    Canvas* canvas = gumps::currentCanvas;
    const auto frame = HudElement::frameOf(bitmap, index);
    if (canvas && !frame.empty())
        canvas->drawSprite(frame, x, y);
}

} // namespace backpackwindowgump

BackpackWindowGump::BackpackWindowGump(Gump* parentGump)
    : ContainerGump(parentGump), digits_(HudElement::loadBitmap(ArrowDigits)), map_(HudElement::loadBitmap(MapFrame)),
      journal_(HudElement::loadBitmap(JournalFrame)), spellbook_(HudElement::loadBitmap(SpellbookFrame)),
      mask_(HudElement::loadBitmap(ClickMask))
{
    key_ = Key;
    tag = Key;
}

void BackpackWindowGump::draw(const Rect* clip, int x, int y)
{
    if (!(state & Visible))
        return;
    backpackwindowgump::drawFrame(picture_, 0, x, y);
    ItemDragHost* host = ItemGump::dragHost();
    const int arrows = host ? getAvatarArrowCount(host->quiver()) : 0;
    // The counter has three places and keeps leading zeros: 47 draws 0, 4, 7, and 1205 draws 999.
    const int clamped = arrows < 0 ? 0 : arrows > 999 ? 999 : arrows;
    backpackwindowgump::drawFrame(digits_, clamped / 100, x + 184, y + 56);
    backpackwindowgump::drawFrame(digits_, clamped / 10 % 10, x + 196, y + 57);
    backpackwindowgump::drawFrame(digits_, clamped % 10, x + 208, y + 56);
    if (backpackwindowgump::available(InterfaceBar::Map))
        backpackwindowgump::drawFrame(map_, 0, x + 113, y + 88);
    if (backpackwindowgump::available(InterfaceBar::Journal))
        backpackwindowgump::drawFrame(journal_, 0, x + 69, y + 120);
    if (backpackwindowgump::available(InterfaceBar::Spellbook))
        backpackwindowgump::drawFrame(spellbook_, 0, x + 275, y + 130);
    drawChildren(clip, x, y);
    dirty = 0;
}

// The mask rejects points outside the pictures, so the coordinate tests only have to tell the
// pictures apart. Their order matters: the map claims the upper part before x is looked at.
int BackpackWindowGump::clickTarget(int x, int y) const
{
    if (Shape::isTransparentAt(mask_, x, y, 0))
        return -1;
    if (y < 118 && backpackwindowgump::available(InterfaceBar::Map))
        return 0;
    if (x < 194 && backpackwindowgump::available(InterfaceBar::Journal))
        return 1;
    if (backpackwindowgump::available(InterfaceBar::Spellbook))
        return 2;
    return -1;
}

int BackpackWindowGump::onMouse(GumpEvent* event)
{
    if (event->type == GumpEvent::LeftUp && !dragging) {
        Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : parent;
        const int target = clickTarget(event->x - rect.left, event->y - rect.top);
        if (target == 0 && top) {
            new WorldMapGump(top, WorldMapHost::current().currentMap());
        } else if (target > 0 && top) {
            // Targets 1 and 2 become books 0 and 1. Closing first means the book is opened anew.
            closeJournal(target - 1);
            openJournal(target - 1);
        }
    }
    return ContainerGump::onMouse(event);
}

// The belt mark is cleared before the base class places the item, since shows would otherwise hide
// it here.
bool BackpackWindowGump::dropItem(ItemHandle& item, bool& merged, int x, int y, bool byCell)
{
    item.setProperty(BeltProperty, 0);
    return ContainerGump::dropItem(item, merged, x, y, byCell);
}

bool BackpackWindowGump::shows(const Item* item) const
{
    return item->getProperty(BeltProperty) == 0 && item->getProperty(SupplyProperty) == 0
           && npcTable[0].findEquipSlot(item) < 0;
}

void BackpackWindowGump::overflow(Item* item)
{
    Item* owner = container();
    ItemDragHost* host = ItemGump::dragHost();
    if (!owner || !host)
        return;
    // The item leaves the container first, at a lifted height, and the handle is checked again
    // because the move may end its life. Belt, then bag, then ground are tried, each only if the
    // one before refused; the ground drop uses the owner's real position.
    WorldPoint away = owner->getWorldPosition();
    away.z = LiftedHeight;
    ItemHandle handle(item->moveOutOfContainer(away));
    if (!Item::isLive(handle.get()))
        return;
    handle.setProperty(BeltProperty, 0);
    handle.setProperty(SupplyProperty, 0);
    if (host->toolbeltTake(handle.get()) || stowItem(handle, *host))
        return;
    dropBeside(handle, owner->getWorldPosition(), host);
}
