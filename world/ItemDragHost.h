#pragma once
// What dragging, dropping and stowing items asks of the rest of the game: the camera (its hold
// point, hold radius, eye, pick and block count), the interface gumps and the heads-up bar, the
// avatar, usecode events and the clock. The game view answers for the running game; tests give
// hosts of their own.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Vector3.h"
#include "world/ItemHandle.h"

struct GumpEvent;
class Item;

class ItemDragHost {
public:
    virtual ~ItemDragHost() = default;

    virtual bool controlLocked() = 0;
    // The avatar's body item, or null.
    virtual Item* avatarItem() = 0;
    // The avatar's physics body exists (a drop spot needs it).
    virtual bool avatarHasBody() = 0;
    // The avatar's collision cylinder: radius and height.
    virtual void avatarCylinder(float& radius, float& height) = 0;
    // The avatar's body sweeps from one point to another, passing through passedBy (the item the
    // sweep starts in; may be null): the free fraction and the item first met.
    virtual float sweepAvatar(const Vector3& from, const Vector3& to, Item* passedBy, Item*& firstContact) = 0;

    // The camera controller.
    virtual void refreshCamera() = 0;
    virtual float holdRadius() = 0;
    virtual void setHoldRadius(float radius) = 0;
    // Where the dragged item is held: in front of the eye through the pointer.
    virtual Vector3 holdPoint() = 0;
    virtual Vector3 eyePosition() = 0;
    // The item of the scene element the camera's latest pick found, whatever the pick suppression.
    virtual Item* elementItemUnderPointer() = 0;
    virtual int cameraBlockCount() = 0;

    // An item's model: its radius, centre offset and half box sizes.
    virtual void modelBounds(Item* item, float& radius, Vector3& centre, Vector3& halfSize) = 0;

    // The gumps: the kind of the gump under the event other than the root, or -1.
    virtual int gumpKindUnder(const GumpEvent& event) = 0;
    // An icon gump takes over the held item at the event's position.
    virtual void showDraggedIcon(Item* item, const GumpEvent& event) = 0;
    // Closes the gumps bound to the item and the container gumps showing it.
    virtual void closeGumpsOf(Item* item) = 0;
    virtual void refreshContainerGumps() = 0;

    // The heads-up bar: an item's element (-1 none), availability, flashing and sounds.
    virtual int barElementFor(Item* item) = 0;
    virtual bool barElementAvailable(int element) = 0;
    virtual void setBarElementAvailable(int element) = 0;
    virtual void flashBarElement(int element) = 0;
    virtual void playPickupSound(Item* item, int flags) = 0;
    // The backpack and the toolbelt take an item; false when they do not.
    virtual bool takeIntoBackpack(Item* item) = 0;
    virtual bool toolbeltTake(Item* item) = 0;
    // The avatar's quiver (equipment slot 5): its item, and equipping one into it.
    virtual Item* quiver() = 0;
    virtual void equipQuiver(Item* pile) = 0;

    // The avatar's armour and weapons: whether an item is either; wearing a piece (what it
    // replaces comes back); whether the combatant may change weapons now and taking a weapon (up
    // to three items that no longer fit come back, and whether the change waits); the stowing of
    // those items left pending until a deferred change ends.
    virtual bool isArmour(const Item* item) = 0;
    virtual bool isWeapon(const Item* item) = 0;
    virtual void wearArmour(ItemHandle& piece, std::vector<ItemHandle>& replaced) = 0;
    virtual bool canChangeWeapon() = 0;
    virtual bool equipWeapon(ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred) = 0;
    virtual void deferStowing(int element, std::array<ItemHandle, 3>& displaced) = 0;
    // The avatar combatant's pending action: a persistent callback and its value (0, -1: none).
    virtual void setPendingAction(int callback, int value) = 0;

    // The avatar itself was grabbed: what it wears under the pointer comes off (the drag's body or
    // equipment fields are set) and is answered, or null when nothing comes off.
    virtual Item* takeOffAvatar(const GumpEvent& event, class ItemDrag& drag) = 0;
    // Puts what came off the avatar back on (worn again or equipped into its slot); true when done.
    virtual bool putBackOnAvatar(Item* item, const class ItemDrag& drag) = 0;
    // The container gump the drag started from takes the item back at its slot.
    virtual bool returnToGump(class Gump* gump, Item* item, int slotX, int slotY) = 0;
    // A spell icon dropped into the world: its destroy sound, its effect and its fade-out.
    virtual void spellIconDropped(Item* item) = 0;
    // The item's physics: its collision object gives up its motion record; its motion stops; its
    // particle effects stop; a moving support carrying it lets it go, or takes it on as a rider.
    virtual void releaseItemMotion(Item* item) = 0;
    virtual void stopItemMotion(Item* item) = 0;
    virtual void stopItemEffects(Item* item) = 0;
    virtual void leaveSupport(Item* item) = 0;
    virtual void registerOnSupport(Item* item) = 0;

    // Usecode events: 11 a dragged item let go, 12 an item dropped into the world.
    virtual void sendUsecodeEvent(Item* item, int event, Item* other) = 0;
    // The system tick count in milliseconds.
    virtual std::uint32_t tickCount() = 0;
};
