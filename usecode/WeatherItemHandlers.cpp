/*
 * Keeps the weather in step with items through their events. Each handler takes the item from the
 * event arguments and returns without effect when it is gone; the fog handlers also need the
 * usecode world. The item's flag holds whether a fog zone is switched off, so the state outlasts
 * leaving the fast area.
 */
#include "usecode/WeatherItemHandlers.h"

#include "core/Vector3.h"
#include "effects/WeatherSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr std::uint32_t zoneOff = 0x4000;

void addZone(Item* item, UsecodeWorld& world)
{
    // For example 0x00500010 gives radius 0x10 = 16 and strength 0x50 = 80.
    const std::int32_t shape = world.getProperty(item, 98);
    weatherSystem.addFogZone(Vector3::fromPosition(world.position(item)), world.getProperty(item, 97), shape & 0x7FFF,
                             (shape >> 16) & 0xFF);
}

void removeZone(Item* item, UsecodeWorld& world)
{
    weatherSystem.removeFogZoneAt(Vector3::fromPosition(world.position(item)));
}

} // namespace

void fogZoneFastArea(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!item || !world)
        return;
    // Leaving removes the zone but leaves the flag alone, so an item switched off stays off on
    // re-entry.
    if (args->arg == 0)
        removeZone(item, *world);
    else if (!(item->flags() & zoneOff))
        addZone(item, *world);
}

void fogZoneUse(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!item || !world)
        return;
    if (item->flags() & zoneOff) {
        item->setFlags(item->flags() & ~zoneOff);
        addZone(item, *world);
    } else {
        item->setFlags(item->flags() | zoneOff);
        removeZone(item, *world);
    }
}

void fogZoneSignal(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!item || !world)
        return;
    const bool off = (item->flags() & zoneOff) != 0;
    // Acts only on a change of state, so a repeated signal neither adds a second zone nor removes
    // one twice.
    if (args->arg != 0 && !off) {
        item->setFlags(item->flags() | zoneOff);
        removeZone(item, *world);
    } else if (args->arg == 0 && off) {
        item->setFlags(item->flags() & ~zoneOff);
        addZone(item, *world);
    }
}

void daylightBlockerFastArea(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!item)
        return;
    if (args->arg == 0)
        weatherSystem.removeBlocker(item);
    else
        weatherSystem.addBlocker(item);
}

void weatherItemFastArea(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (item && world && args->arg != 0)
        world->setProperty(item, 32, 256);
    // Runs without a world too; the callee checks the item again.
    daylightBlockerFastArea(args);
}
