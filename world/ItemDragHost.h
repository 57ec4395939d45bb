#pragma once
// What dragging, dropping and stowing items asks of the rest of the game: the camera (its hold
// point, hold radius, eye, pick and block count), the interface gumps and the heads-up bar, the
// avatar, usecode events and the clock. The answers given here are those of a game without an
// interface: no gump under the pointer, no bar element, no backpack or toolbelt.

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

    virtual bool controlLocked() { return false; }
    // The avatar's body item, or null.
    virtual Item* avatarItem() { return nullptr; }
    // The avatar's physics body exists (a drop spot needs it).
    virtual bool avatarHasBody() { return avatarItem() != nullptr; }
    // The avatar's collision cylinder: radius and height.
    virtual void avatarCylinder(float& radius, float& height)
    {
        radius = 20.0f;
        height = 80.0f;
    }
    // The avatar's body sweeps from one point to another, passing through passedBy (the item the
    // sweep starts in; may be null): the free fraction and the item first met.
    virtual float sweepAvatar(const Vector3& /*from*/, const Vector3& /*to*/, Item* /*passedBy*/, Item*& firstContact)
    {
        firstContact = nullptr;
        return 1.0f;
    }

    // The camera controller.
    virtual void refreshCamera() {}
    virtual float holdRadius() { return holdRadius_; }
    virtual void setHoldRadius(float radius) { holdRadius_ = radius; }
    // Where the dragged item is held: in front of the eye through the pointer.
    virtual Vector3 holdPoint() { return Vector3(); }
    virtual Vector3 eyePosition() { return Vector3(); }
    // The item of the scene element the camera's latest pick found, whatever the pick suppression.
    virtual Item* elementItemUnderPointer() { return nullptr; }
    virtual int cameraBlockCount() { return 0; }

    // An item's model: its radius, centre offset and half box sizes.
    virtual void modelBounds(Item* item, float& radius, Vector3& centre, Vector3& halfSize);

    // The gumps: the kind of the gump under the event other than the root, or -1.
    virtual int gumpKindUnder(const GumpEvent& /*event*/) { return -1; }
    // An icon gump takes over the held item at the event's position.
    virtual void showDraggedIcon(Item* /*item*/, const GumpEvent& /*event*/) {}
    // Closes the gumps bound to the item and the container gumps showing it.
    virtual void closeGumpsOf(Item* /*item*/) {}
    virtual void refreshContainerGumps() {}

    // The heads-up bar: an item's element (-1 none), availability, flashing and sounds.
    virtual int barElementFor(Item* /*item*/) { return -1; }
    virtual bool barElementAvailable(int /*element*/) { return false; }
    virtual void setBarElementAvailable(int /*element*/) {}
    virtual void flashBarElement(int /*element*/) {}
    virtual void playPickupSound(Item* /*item*/, int /*flags*/) {}
    // The backpack and the toolbelt take an item; false when they do not.
    virtual bool takeIntoBackpack(Item* /*item*/) { return false; }
    virtual bool toolbeltTake(Item* /*item*/) { return false; }
    // The avatar's quiver (equipment slot 5): its item, and equipping one into it.
    virtual Item* quiver() { return nullptr; }
    virtual void equipQuiver(Item* /*pile*/) {}

    // The avatar's armour and weapons: whether an item is either; wearing a piece (what it
    // replaces comes back); whether the combatant may change weapons now and taking a weapon (up
    // to three items that no longer fit come back, and whether the change waits); the stowing of
    // those items left pending until a deferred change ends.
    virtual bool isArmour(const Item* /*item*/) { return false; }
    virtual bool isWeapon(const Item* /*item*/) { return false; }
    virtual void wearArmour(ItemHandle& /*piece*/, std::vector<ItemHandle>& /*replaced*/) {}
    virtual bool canChangeWeapon() { return true; }
    virtual bool equipWeapon(ItemHandle& /*weapon*/, std::array<ItemHandle, 3>& /*displaced*/, bool& deferred)
    {
        deferred = false;
        return false;
    }
    virtual void deferStowing(int /*element*/, std::array<ItemHandle, 3>& /*displaced*/) {}
    // The avatar combatant's pending action: a persistent callback and its value (0, -1: none).
    virtual void setPendingAction(int /*callback*/, int /*value*/) {}

    // The avatar itself was grabbed: what it wears under the pointer comes off (the drag's body or
    // equipment fields are set) and is answered, or null when nothing comes off.
    virtual Item* takeOffAvatar(const GumpEvent& /*event*/, class ItemDrag& /*drag*/) { return nullptr; }
    // Puts what came off the avatar back on (worn again or equipped into its slot); true when done.
    virtual bool putBackOnAvatar(Item* /*item*/, const class ItemDrag& /*drag*/) { return false; }
    // The container gump the drag started from takes the item back at its slot.
    virtual bool returnToGump(class Gump* /*gump*/, Item* /*item*/, int /*slotX*/, int /*slotY*/) { return false; }
    // A spell icon dropped into the world: its destroy sound, its effect and its fade-out.
    virtual void spellIconDropped(Item* /*item*/) {}
    // The item's physics: its collision object gives up its motion record; its motion stops; its
    // particle effects stop; a moving support carrying it lets it go, or takes it on as a rider.
    virtual void releaseItemMotion(Item* /*item*/) {}
    virtual void stopItemMotion(Item* /*item*/) {}
    virtual void stopItemEffects(Item* /*item*/) {}
    virtual void leaveSupport(Item* /*item*/) {}
    virtual void registerOnSupport(Item* /*item*/) {}

    // Usecode events: 11 a dragged item let go, 12 an item dropped into the world.
    virtual void sendUsecodeEvent(Item* /*item*/, int /*event*/, Item* /*other*/) {}
    // The system tick count in milliseconds.
    virtual std::uint32_t tickCount();

private:
    float holdRadius_ = 0.0f;
};
