/*
 * Keeps framed text gumps over world items: binds each gump to its item, finds, hides, raises or
 * closes the gumps of an item, and places them afresh each frame. The free functions work on the
 * direct children of a root gump. followItemGumps is the frame step: it clears the shared
 * placement, decides which gumps are seen, and sends those through placeGump to their new place.
 * The view given to setWorldView serves both the visibility test and the projection. A count per
 * item row, shared by the gumps, decides when the item's bound flag comes off.
 */
#include "ui/ItemAnchoredGump.h"

#include <unordered_map>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/Process.h"
#include "core/ProcessTable.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "ui/ItemGumpPlacement.h"
#include "usecode/GumpNotifer.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr int FrameColourEntry = 5;
// Item types below this are anchored by the cylinder height of their model, the others by their
// bounding box (see anchorOf).
constexpr int NpcTypeCount = 512;

WorldView* placementView = nullptr;
// The gumps bound to each item, by the item's handle row.
std::unordered_map<std::uint32_t, int> boundGumps;
// Shared by the gumps of one frame. followItemGumps clears it first, so that places taken in the
// last frame do not push this frame's gumps aside.
ItemGumpPlacement placement;

// The lowest serial no other kind-12 child of parent uses; -1 when every one is taken.
int freeSerial(const Gump* parent)
{
    if (!parent)
        return -1;
    std::vector<bool> used(ItemAnchoredGump::SerialCount, false);
    // The low 16 bits of an id are the serial. The range test keeps the index inside the vector,
    // as a refused gump may stand here with 0xFFFF. With 0, 1 and 3 in use the scan below answers
    // 2.
    for (Gump* child = parent->children.first(); child; child = GumpList::after(child))
        if (child->kind() == ItemAnchoredGump::Kind && (child->id & 0xFFFFu) < ItemAnchoredGump::SerialCount)
            used[child->id & 0xFFFFu] = true;
    for (int serial = 0; serial < ItemAnchoredGump::SerialCount; ++serial)
        if (!used[static_cast<std::size_t>(serial)])
            return serial;
    return -1;
}

// The base class needs an id before the constructor can test anything, so a full parent yields the
// serial 0xFFFF, which the constructor recognises as out of range.
GumpId identityUnder(const Gump* parent)
{
    const int serial = freeSerial(parent);
    return GumpId(GumpId::make(ItemAnchoredGump::Kind, serial < 0 ? 0xFFFFu : static_cast<std::uint32_t>(serial)));
}

// Collects the matches before visiting them, because a visitor may close gumps or move them within
// the list being walked. A null item matches every item gump, so callers for which null means no
// item must test it first.
template <class Visit>
void forEachItemGump(Gump* root, const Item* item, Visit visit)
{
    if (!root)
        return;
    std::vector<ItemAnchoredGump*> found;
    for (Gump* child = root->children.first(); child; child = GumpList::after(child))
        if (child->kind() == ItemAnchoredGump::Kind)
            if (auto* gump = dynamic_cast<ItemAnchoredGump*>(child); gump && (!item || gump->item().get() == item))
                found.push_back(gump);
    for (ItemAnchoredGump* gump : found)
        visit(gump);
}

// The item's model while it is shown, or null.
Element* modelOf(const Item* item)
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? world->element(item) : nullptr;
}

// Whether the item's model is in the view: its bounding sphere with radius 0, its radius or
// twice it.
bool modelInView(Item* item, WorldView* view)
{
    // Without a view nothing can be ruled out, so the item counts as seen; project then fails and
    // a gump over an item keeps its place.
    if (!view)
        return true;
    Element* element = modelOf(item);
    if (!element)
        return false;
    const Vector3 centre = element->getWorldCentre();
    return view->isSphereVisible(centre, 0.0f) || view->isSphereVisible(centre, element->radius) ||
           view->isSphereVisible(centre, 2.0f * element->radius);
}

Vector3 worldPoint(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

Vector3 positionOf(const Item* item)
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? worldPoint(world->position(item)) : worldPoint(item->getWorldPosition());
}

// The world point a gump of follow mode 1 or 2 sits over.
Vector3 anchorOf(Item* item, int followMode)
{
    if (followMode == ItemAnchoredGump::OverAvatar) {
        UsecodeWorld* world = usecodeWorld();
        Item* avatar = world ? world->avatar() : nullptr;
        return Item::isLive(avatar) ? positionOf(avatar) : Vector3();
    }
    Vector3 anchor = positionOf(item);
    Element* element = (item->flags() & Item::flagInDrawList) ? modelOf(item) : nullptr;
    if (!element)
        return anchor;
    if (item->type() < NpcTypeCount) {
        anchor.z += element->cylinderHeight;
        return anchor;
    }
    // The matrix must be current before the box centre is taken into the world. The lift above the
    // centre is half the box height plus 16, times the z scale: a box from 0 to 40 at scale 2
    // gives (20 + 16) * 2 = 72.
    element->updateMatrix();
    anchor = element->worldMatrix() * element->getBoxCentre();
    anchor.z += ((element->maximum.z - element->minimum.z) * 0.5f + 16.0f) * element->getScale().z;
    return anchor;
}

// x and y start at the present corner, so a failed projection leaves the gump where it is. Modes
// other than 1 and 2 have no anchor and pass 0, 0. onPlaced comes last, so that an override sees
// the final rectangle.
void placeGump(ItemAnchoredGump& gump, Item* item)
{
    const int mode = gump.followMode();
    const int w = gump.width();
    const int h = gump.height();
    int x = gump.rect.left;
    int y = gump.rect.top;
    if (mode == ItemAnchoredGump::OverItem || mode == ItemAnchoredGump::OverAvatar) {
        int sx = 0, sy = 0;
        if (ItemAnchoredGump::project(anchorOf(item, mode), sx, sy))
            ItemGumpPlacement::screenPlace(mode, w, h, sx, sy, x, y);
    } else {
        ItemGumpPlacement::screenPlace(mode, w, h, 0, 0, x, y);
    }
    const Rect at = placement.place(Rect{x, y, x + w, y + h});
    gump.moveTo(at.left, at.top);
    gump.onPlaced();
}

} // namespace

ItemAnchoredGump::ItemAnchoredGump(int textKind, Gump* parentGump, int left, int top, int right, int bottom, Item* item,
                                   int followMode, int displaySeconds)
    : FramedGump(identityUnder(parentGump), parentGump, left, top, right, bottom,
                 static_cast<std::uint8_t>(gumps::interfaceColour(FrameColourEntry))),
      followMode_(followMode), displaySeconds_(displaySeconds), textKind_(textKind)
{
    // Returning before anything is bound leaves item_ null and notifier_ at -1, so the destructor
    // has nothing to undo.
    if (!parentGump || (id & 0xFFFFu) >= SerialCount) {
        refused_ = true;
        gumps::logMessage("No free serial for an item gump.");
        return;
    }
    if (Item::isLive(item)) {
        item_ = item;
        // Several gumps may be bound to one item; the flag stays on until the last of them is
        // destroyed.
        ++boundGumps[item_.getIndex()];
        item->setFlags(item->flags() | Item::flagGumpsBound);
    }
    if (displaySeconds != 0) {
        auto* notifier = new GumpNotifer(displaySeconds, this, Item::isLive(item) ? item : nullptr, 0, 0);
        notifier_ = notifier->getPid();
        // A negative pid means the process was not registered, so it is still this gump's to
        // delete.
        if (notifier_ < 0)
            delete notifier;
    }
}

ItemAnchoredGump::~ItemAnchoredGump()
{
    // The handle can outlive its item: the count is settled either way, but the flag is cleared
    // only on an item that still lives.
    if (!item_.isNull()) {
        auto bound = boundGumps.find(item_.getIndex());
        if (bound != boundGumps.end() && --bound->second <= 0) {
            boundGumps.erase(bound);
            if (Item* item = item_.get(); Item::isLive(item))
                item->setFlags(item->flags() & ~Item::flagGumpsBound);
        }
    }
    stopNotifier();
    item_.release();
}

int ItemAnchoredGump::onMouse(GumpEvent* event)
{
    if ((event->type & GumpEvent::ButtonUps) && parent)
        parent->onMouse(event);
    return 0;
}

void ItemAnchoredGump::close()
{
    stopNotifier();
    FramedGump::close();
}

int ItemAnchoredGump::setShown(bool shown)
{
    if (!shown) {
        pushState(0);
        redraw();
        return 1;
    }
    if (followMode_ == KeepPlace)
        return 0;
    // Each show undoes one hide; a show with no hide pending (an item placed without having left
    // its cell first) leaves the gump as it is instead of popping its visible state away.
    if (!(state & Visible))
        popState();
    redraw();
    return 1;
}

void ItemAnchoredGump::restartNotifier()
{
    if (auto* notifier = dynamic_cast<GumpNotifer*>(getProcess(notifier_)); notifier && !notifier->hasFlag(Process::FlagTerminated))
        notifier->restart();
}

void ItemAnchoredGump::stopNotifier()
{
    // close and the destructor both come here; the -1 set at the end makes the second call do
    // nothing.
    if (notifier_ == -1)
        return;
    // The slot may hold another process by now: only this gump's own notifier is ended.
    if (auto* notifier = dynamic_cast<GumpNotifer*>(getProcess(notifier_));
        notifier && notifier->gumpId() == id && !notifier->hasFlag(Process::FlagTerminated)) {
        notifier->disarm();
        notifier->fail();
    }
    notifier_ = -1;
}

void ItemAnchoredGump::setWorldView(WorldView* view)
{
    placementView = view;
}

WorldView* ItemAnchoredGump::worldView()
{
    return placementView;
}

Vector3 ItemAnchoredGump::itemPosition(const Item* item)
{
    return positionOf(item);
}

bool ItemAnchoredGump::project(const Vector3& point, int& x, int& y)
{
    if (!placementView)
        return false;
    placementView->projectPoint(point, x, y);
    // Takes the projected view pixels back to gump units: 900 at scale 1.5 becomes 600. A scale of
    // zero or less would make the division meaningless, so the point then stays as projected.
    if (placementView->scaleX() > 0.0f && placementView->scaleY() > 0.0f) {
        x = static_cast<int>(static_cast<float>(x) / placementView->scaleX());
        y = static_cast<int>(static_cast<float>(y) / placementView->scaleY());
    }
    return true;
}

Gump* ItemAnchoredGump::topRoot()
{
    return gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
}

ItemAnchoredGump* findItemGump(Gump* root, const Item* item)
{
    ItemAnchoredGump* first = nullptr;
    // Null must stop here, since forEachItemGump would take it for every item and answer some
    // other item's gump.
    if (item)
        forEachItemGump(root, item, [&first](ItemAnchoredGump* gump) {
            if (!first)
                first = gump;
        });
    return first;
}

bool isItemGumpOpen(Gump* root, const Item* item, const Gump* gump)
{
    bool open = false;
    if (item && gump)
        forEachItemGump(root, item, [&open, gump](ItemAnchoredGump* child) { open |= child == gump; });
    return open;
}

void closeItemGumps(Gump* root, const Item* item)
{
    // Without this test a null item would close the gumps of every item under root.
    if (item)
        forEachItemGump(root, item, [](ItemAnchoredGump* gump) { gump->close(); });
}

void setItemGumpsVisible(Gump* root, const Item* item, bool shown)
{
    forEachItemGump(root, item, [shown](ItemAnchoredGump* gump) { gump->setShown(shown); });
}

// The gumps are moved in child order, so the text gumps keep their order among themselves.
void raiseSpeechGumps(Gump* root)
{
    forEachItemGump(root, nullptr, [root](ItemAnchoredGump* gump) {
        if (gump->textKind() == ItemAnchoredGump::FloatingText || gump->textKind() == ItemAnchoredGump::VoicedText)
            root->children.moveToEnd(gump);
    });
}

void followItemGumps(Gump* root)
{
    placement.clear();
    forEachItemGump(root, nullptr, [](ItemAnchoredGump* gump) {
        Item* item = gump->item().get();
        if (!Item::isLive(item) || !gump->surface.built)
            return;
        bool shown = false;
        if ((gump->state & Gump::Visible) && (item->flags() & Item::flagInDrawList)) {
            const int mode = gump->followMode();
            // Modes 4 and 5, and any gump of an item of type 0, skip the view test; mode 3 does
            // not, although it too has a fixed place on the screen.
            shown = item->type() != 0 && mode != ItemAnchoredGump::BottomOfScreen && mode != ItemAnchoredGump::TopOfScreenToo
                        ? modelInView(item, placementView)
                        : true;
        }
        // Only the surface is switched. The states that setShown pushes and pops are left alone,
        // so a gump whose item leaves the view comes back by itself when the item does.
        gump->surface.setVisible(shown);
        if (shown)
            placeGump(*gump, item);
    });
}
