/*
 * Handles two kinds of gate: one whose triggers are passed to AnimatePortcullisProcess, and one
 * that slides between a stored closed position and an open one reached by slideOffset. A slide
 * sets flagSliding and starts a mover, and finishPortcullisMove stops the sound and clears the
 * flag. The two place functions teleport a gate to where its open flag says it belongs, recording
 * its present place as the closed one if none is stored.
 */
#include "usecode/PortcullisUsecode.h"

#include "usecode/AnimatePortcullisProcess.h"
#include "usecode/DelayedItemTeleport.h"
#include "usecode/NewItemMover.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <bit>

namespace {

// The properties are integers that hold the bit patterns of floats, which keeps fractions: 1.0 is
// stored as 0x3F800000. Reading them as plain numbers would give nonsense coordinates.
Vector3 closedPosition(const UsecodeWorld& world, const Item* item)
{
    return Vector3(std::bit_cast<float>(world.getProperty(item, portcullis::closedX)),
                   std::bit_cast<float>(world.getProperty(item, portcullis::closedY)),
                   std::bit_cast<float>(world.getProperty(item, portcullis::closedZ)));
}

void startSlide(Item* item, const WorldPoint& target, const char* sound, const char* name)
{
    // While this flag is set, triggerSlidingPortcullis ignores further triggers, so a second mover
    // is not started on a gate already under way.
    item->setFlags(item->flags() | portcullis::flagSliding);
    // Loops for the whole slide; the mover's end stops it.
    item->playSound(sound, nullptr, 1);
    NewItemMover* mover = startItemMover(item, target, portcullis::slideSpeed, portcullis::slideMode);
    if (mover) {
        mover->setName(name);
        mover->setCallback(portcullis::finishCallback, 0, 0);
    }
}

} // namespace

// The direction bits pick an offset in the gate's own axes: 180 up when none is set, 240 down, or
// 180 either way along x. The gate's orientation then rotates it, so a gate turned a quarter about
// the vertical slides along the world's y instead. Without a world the offset stays unrotated.
Vector3 portcullis::slideOffset(const Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    Vector3 direction(0.0f, 0.0f, 180.0f);
    switch (item->flags() & directionBits) {
    case 0x8000:
        direction = Vector3(0.0f, 0.0f, -240.0f);
        break;
    case 0x10000:
        direction = Vector3(180.0f, 0.0f, 0.0f);
        break;
    case 0x18000:
        direction = Vector3(-180.0f, 0.0f, 0.0f);
        break;
    default:
        break;
    }
    return world ? direction.rotated(world->orientation(item)) : direction;
}

void triggerPortcullis(UsecodeArgs* args)
{
    if (Item::isLive(args->item.get()))
        new AnimatePortcullisProcess(*args);
}

void placePortcullis(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* gate = args->item.get();
    if (!world || !Item::isLive(gate) || args->arg == 0)
        return;
    gate->setFlags(gate->flags() & ~AnimatePortcullisProcess::flagMoving);
    WorldPoint target = world->position(gate);
    std::int32_t base = world->getProperty(gate, AnimatePortcullisProcess::closedHeightProperty);
    // A stored 0 means that no closed height is recorded yet, so the present height becomes the
    // base.
    if (base == 0) {
        base = target.z;
        world->setProperty(gate, AnimatePortcullisProcess::closedHeightProperty, base);
    }
    const bool open = gate->flags() & AnimatePortcullisProcess::flagOpen;
    // Counted from the recorded base rather than the present height, so placing an open gate again
    // does not raise it further.
    target.z = static_cast<std::int16_t>(open ? base + AnimatePortcullisProcess::openRise : base);
    new DelayedItemTeleport(args->item, target, 0);
}

void triggerSlidingPortcullis(UsecodeArgs* args)
{
    Item* gate = args->item.get();
    if (!Item::isLive(gate) || (gate->flags() & portcullis::flagSliding))
        return;
    const bool open = gate->flags() & portcullis::flagOpen;
    // Only the low two bits count: 0 opens, 1 closes, 2 switches and 3 does nothing. An arg of 6
    // leaves 2 and so switches the gate.
    switch (args->arg & 3) {
    case 0:
        if (!open)
            openSlidingPortcullis(gate);
        break;
    case 1:
        if (open)
            closeSlidingPortcullis(gate);
        break;
    case 2:
        if (open)
            closeSlidingPortcullis(gate);
        else
            openSlidingPortcullis(gate);
        break;
    default:
        break;
    }
}

void openSlidingPortcullis(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(item))
        return;
    // The offset is added to where the gate stands now, so it must be at its closed place.
    // triggerSlidingPortcullis sees to that by testing the open and sliding flags first.
    const Vector3 target = Vector3::fromPosition(world->position(item)) + portcullis::slideOffset(item);
    startSlide(item, WorldPoint(target), "Open", "opensportcullis");
    item->setFlags(item->flags() | portcullis::flagOpen);
}

void closeSlidingPortcullis(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(item))
        return;
    // Goes back to the recorded position instead of subtracting the offset, so repeated moves do
    // not drift. The three closed properties must have been set before.
    startSlide(item, WorldPoint(closedPosition(*world, item)), "Close", "closesportcullis");
    item->setFlags(item->flags() & ~portcullis::flagOpen);
}

void finishPortcullisMove(Process* mover, int, int, int)
{
    // The callback receives a plain Process, so the cast both checks its kind and gives access to
    // the item, which may have gone during the slide.
    auto* itemMover = dynamic_cast<NewItemMover*>(mover);
    Item* item = itemMover ? itemMover->getItem().get() : nullptr;
    if (!Item::isLive(item))
        return;
    item->stopSound();
    item->setFlags(item->flags() & ~portcullis::flagSliding);
}

void placeSlidingPortcullis(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* gate = args->item.get();
    if (!world || !Item::isLive(gate) || args->arg == 0)
        return;
    // The X property alone decides whether a closed place is recorded, so the three are written
    // together.
    if (world->getProperty(gate, portcullis::closedX) == 0) {
        const Vector3 here = Vector3::fromPosition(world->position(gate));
        world->setProperty(gate, portcullis::closedX, std::bit_cast<std::int32_t>(here.x));
        world->setProperty(gate, portcullis::closedY, std::bit_cast<std::int32_t>(here.y));
        world->setProperty(gate, portcullis::closedZ, std::bit_cast<std::int32_t>(here.z));
    }
    const Vector3 closed = closedPosition(*world, gate);
    // Both targets derive from the recorded closed place, so placing the gate twice gives the same
    // spot.
    const Vector3 target = gate->flags() & portcullis::flagOpen ? closed + portcullis::slideOffset(gate) : closed;
    new DelayedItemTeleport(args->item, WorldPoint(target), 0);
}
