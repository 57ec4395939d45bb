/*
 * Carries out a map change over several runs of a process. The constructor raises the world's
 * map-changing state and may start a departure effect; run() polls that effect's item, changes the
 * map on a later run and ends. The hold is released from both run() and the destructor, with
 * holding making the second call harmless.
 */
#include "usecode/MapChanger.h"

#include "core/ProcessTable.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr std::uint32_t timeStoppedMask = 64;
constexpr int travelEffect = 1003;

PoofEmitter* travel(int variant, Item* from, Item* to)
{
    float parameters[12];
    for (float& p : parameters)
        p = -1.0f;
    return from == to ? createWorldEffectAtItem(travelEffect, variant, from, parameters)
                      : createWorldEffectItemToItem(travelEffect, variant, from, to, parameters);
}

} // namespace

// Keeps the destination's tag rather than its pointer; run() looks the marker up again at the
// moment of the change.
MapChanger::MapChanger(int mapNumber, Item* destination, std::uint32_t changeFlags, Item* effect)
    : map(mapNumber), destinationTag(destination ? destination->tag() : 0), flags(changeFlags)
{
    setName("MapChanger");
    procType = 0;
    setRunMask(AllRunMask);
    UsecodeWorld* world = usecodeWorld();
    if (world) {
        world->setMapChanging(true);
        holding = true;
    }
    if (withEffects() && world) {
        countdown = 1;
        // The change waits while the departure effect's item exists; without one it waits a run.
        if (PoofEmitter* departure = travel(3, world->avatar(), effect))
            effectItem = departure->item;
    }
}

MapChanger::~MapChanger()
{
    releaseHold();
}

void MapChanger::releaseHold()
{
    if (!holding)
        return;
    holding = false;
    if (UsecodeWorld* world = usecodeWorld())
        world->setMapChanging(false);
}

// Both bits count: 0x100 alone asks for effects, 0x300 does not.
bool MapChanger::withEffects() const
{
    return (flags & 0x300) == 0x100 && getGlobalRunMask() != timeStoppedMask;
}

void MapChanger::run()
{
    if (countdown == 1) {
        // Finding the effect gone only clears the countdown; the change itself follows on the next
        // run.
        if (!effectItem.get())
            countdown = 0;
        return;
    }
    UsecodeWorld* world = usecodeWorld();
    if (world) {
        Item* destination = world->findItemWithTag(map, markerType, destinationTag);
        const std::uint32_t sameMap = map == world->currentMap() ? 0x4000 : 0;
        world->changeMap(map, destination, 0x8000 | sameMap);
        releaseHold();
        if (withEffects())
            travel(5, world->avatar(), world->avatar());
    }
    terminate();
}
