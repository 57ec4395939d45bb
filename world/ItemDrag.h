#pragma once
// Dragging a world item with the mouse: the item stays where it lies, held (property 88), while a
// proxy copy follows the pointer. On release the item is placed where the copy was, given to the
// avatar (its coin or arrow supply, a bag, the backpack or the toolbelt), put into a container, or
// put back where it came from.

#include <cstdint>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

struct GumpEvent;
class Gump;
class Item;
class ItemDragHost;

class ItemDrag {
public:
    static constexpr int PropertyHeld = 88;
    static constexpr int PropertyInSupply = 116;
    static constexpr int SpellIconType = 5523;
    static constexpr int BagType = 2342;
    static constexpr int ReturnOnlyType = 185;
    static constexpr int ContainerGumpKind = 14;
    static constexpr int ItemIconKind = 13;
    static constexpr int GumpKind19 = 19;

    explicit ItemDrag(ItemDragHost& host);
    ItemDrag(const ItemDrag&) = delete;
    ItemDrag& operator=(const ItemDrag&) = delete;

    // Releases the three handles.
    void clear();
    // The copy's item while one is dragged, else null.
    Item* getDraggedItem() const;

    bool begin(Item* item, const GumpEvent& event);
    // True when the pointer came over a gump, which then takes the item.
    bool move(const GumpEvent& event);
    // True when the item went somewhere by a rule other than going back.
    bool release(const GumpEvent& event);
    bool returnItem();
    void cancel();
    // A carried item, already out of its container, let go over the world at point as a release
    // there lets go of it: its let-go event, then dropped at the first spot from point toward the
    // eye where it fits, its motion stopped.
    void dropAt(Item* item, const WorldPoint& point);

    ItemDragHost& host() { return host_; }

    Gump* sourceGump = nullptr;
    std::int32_t sourceSlotX = 0;
    std::int32_t sourceSlotY = 0;
    ItemHandle heldItem;
    ItemHandle draggedItem;
    ItemHandle targetItem;
    WorldPoint startPosition;
    Quaternion startOrientation = Quaternion::identity;
    std::uint8_t overTarget = 0;
    std::uint8_t overGump = 0;
    std::uint8_t fromBody = 0;
    std::uint8_t fromEquipment = 0;
    std::int32_t equipSlot = -1;
    float savedHoldRadius = 0.0f;
    float itemRadius = 0.0f;
    Vector3 centreOffset;

private:
    // The release rules; each answers whether it took the item.
    bool releaseOnAvatar(Item* held);
    bool releaseWeaponOnAvatar(Item* held, int element);
    bool releaseIntoContainer(Item* held, Item* target);
    // Places the held item where the copy is: dropped (its motion stopped), or left to sink.
    void dropIntoWorld(Item* held, bool dropped);
    void finish();

    ItemDragHost& host_;
};

// The last drop into the world, read by the scene's settling step for 4000 ms.
extern std::uint32_t lastDropTime;
extern WorldPoint lastDropPosition;

// The drag test for a press in mouse-look mode.
bool canPickUp(Item* item, ItemDragHost& host, bool cursorFlag, bool avatarBusy);
// Stows the item in the toolbelt, the backpack or the first bag that takes it, else drops it at
// position: around it on the ground, or on a nearby item of type 5778 when onSurface is set.
void stowOrDrop(ItemHandle& item, bool stopMotion, const WorldPoint& position, bool onSurface, ItemDragHost& host);
// A bar part becomes its element; anything else goes into the first bag of the avatar that
// accepts it. False when nothing took it.
bool stowItem(ItemHandle& item, ItemDragHost& host);
// Puts the item on the ground around P clear of the avatar; false only without an avatar body.
bool findDropSpot(ItemHandle& item, const WorldPoint& p, ItemDragHost& host);
// Moves the coins and arrows of the container into the avatar's supply.
void lootCoinsAndArrows(Item* container, ItemDragHost& host);
// Before an item goes back into the world: tags, properties, motion, processes.
void prepareForWorld(Item* item, bool killProcesses, bool stopEffects, ItemDragHost& host);
// The first point from point toward the eye where the item fits, else the point itself.
WorldPoint dropPointOnRay(Item* item, const WorldPoint& point, ItemDragHost& host);
void settleDroppedItem(bool dropped, bool stopMotion, ItemHandle& item, const WorldPoint& position, ItemDragHost& host);
