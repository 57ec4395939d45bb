/*
 * Changes bottles, containers and vessels by switching item types. Drop handlers look at the water
 * around the item or at what it landed on, while use handlers search for a matching item close by
 * and then fire the used item's trigger, whether or not anything was filled. Vessel changes go
 * through fillVessel, which takes the next type from vesselAfter. The finishing stage keeps its
 * progress in two flag bits on the vessel. Handlers do nothing without a world or a live item.
 */
#include "usecode/WaterUsecode.h"

#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <vector>

namespace waterusecode {

constexpr int emptyBottle = 798;
constexpr int fullBottle = 5627;
constexpr int emptyContainer = 762;
constexpr int fullContainer = 797;
constexpr int emptyVessel = 4727;
constexpr int waterVessel = 5625;
constexpr int dryVessel = 5624;
constexpr int fullVessel = 5623;
constexpr int dryIngredient = 4781;
constexpr int drySource = 881;
constexpr std::uint16_t finishedTag = 1492;
// These two bits together count the finishing ingredients in a vessel: neither for none, stepOne
// for one, stepTwo for two, both for more than two.
constexpr std::uint32_t stepOne = 0x4000;
constexpr std::uint32_t stepTwo = 0x8000;
constexpr std::uint32_t flagCollides = 0x40;

void fireTrigger(Item* item)
{
    if (triggerSystem)
        triggerSystem->triggerItem(item, 0, 0);
}

// The first full item of one of the two types within 64 of the item, or null.
Item* nearOfType(UsecodeWorld& world, Item* item, int a, int b)
{
    std::vector<Item*> near;
    world.collectInSquare(Vector3::fromPosition(world.position(item)), 64.0f, near, 255);
    // The first match in the order of collection wins, which need not be the nearest one.
    for (Item* found : near)
        if (found != item && !found->isCompact() && (found->type() == a || found->type() == b))
            return found;
    return nullptr;
}

// The vessel moves along its chain; false when it does not change.
bool fillVessel(UsecodeWorld& world, Item* vessel, bool water)
{
    // The old type is kept because the sound below depends on what the vessel was before the
    // change.
    const int before = vessel->type();
    const int after = vesselAfter(before, water);
    if (after == before)
        return false;
    world.setItemType(vessel, after);
    const char* sound = "Reserved 2";
    if (before == emptyVessel)
        sound = water ? "Reserved 3" : "Reserved 1";
    vessel->playSound(sound, nullptr, 0);
    return true;
}

// An empty bottle dropped outside water fills under a water source (1863, 1878) within 128.
bool fillUnderSource(UsecodeWorld& world, Item* bottle)
{
    const Vector3 from = Vector3::fromPosition(world.position(bottle));
    // The source has to cross the line that runs 64 units along z from the bottle; being within
    // the square of 128 is not enough.
    const Vector3 to = from + Vector3(0.0f, 0.0f, 64.0f);
    std::vector<Item*> near;
    world.collectInSquare(from, 128.0f, near, 4096);
    for (Item* source : near) {
        // Sources that are already solid are passed over, which is why the solid flag can simply
        // be cleared after the test below.
        if ((source->type() != 1863 && source->type() != 1878) || (source->flags() & Item::flagSolid))
            continue;
        // The source is made solid just for the segment test, and the flag is taken off again
        // before the result is used, so a hit does not leave it solid.
        source->setFlags(source->flags() | flagCollides | Item::flagSolid);
        const bool hit = world.segmentMeets(source, from, to);
        source->setFlags(source->flags() & ~Item::flagSolid);
        if (hit)
            return true;
    }
    return false;
}

} // namespace waterusecode

void dropWaterContainer(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* item = args->item.get();
    if (world && Item::isLive(item) && world->isInWater(item))
        world->setItemType(item, waterusecode::fullContainer);
}

void dropEmptyBottle(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* bottle = args->item.get();
    if (!world || !Item::isLive(bottle))
        return;
    // The search for a source runs only when the bottle is not in water.
    if (world->isInWater(bottle) || waterusecode::fillUnderSource(*world, bottle))
        world->setItemType(bottle, waterusecode::fullBottle);
}

void useWaterPoint(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* point = args->item.get();
    if (!world || !Item::isLive(point))
        return;
    // The search returns one of two types, so whatever is not the empty bottle is the empty
    // container. The new type is chosen before setItemType changes the old one.
    if (Item* vessel = waterusecode::nearOfType(*world, point, waterusecode::emptyBottle, waterusecode::emptyContainer))
        world->setItemType(vessel, vessel->type() == waterusecode::emptyBottle ? waterusecode::fullBottle : waterusecode::fullContainer);
    waterusecode::fireTrigger(point);
}

void dropFullBottle(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* bottle = args->item.get();
    if (!world || !Item::isLive(bottle))
        return;
    Item* vessel = world->landsOn(bottle);
    // Only vessels that water changes are let through (5624 becomes 5623, 4727 becomes 5625), so
    // the bottle is not emptied for nothing. Over a vessel that already holds water it stays full.
    if (Item::isLive(vessel) && (vessel->type() == waterusecode::dryVessel || vessel->type() == waterusecode::emptyVessel)) {
        waterusecode::fillVessel(*world, vessel, true);
        world->setItemType(bottle, waterusecode::emptyBottle);
    }
}

void useFullBottle(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* bottle = args->item.get();
    if (!world || !Item::isLive(bottle))
        return;
    if (Item* vessel = waterusecode::nearOfType(*world, bottle, waterusecode::dryVessel, waterusecode::emptyVessel)) {
        waterusecode::fillVessel(*world, vessel, true);
        world->setItemType(bottle, waterusecode::emptyBottle);
    }
    // Fires even if no vessel was found. A bottle that was poured out has already become the empty
    // type by now.
    waterusecode::fireTrigger(bottle);
}

void dropDryIngredient(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* ingredient = args->item.get();
    if (!world || !Item::isLive(ingredient))
        return;
    Item* vessel = world->landsOn(ingredient);
    // The same rule for the ingredient: 5625 becomes 5623 and 4727 becomes 5624, and it is used up
    // only when one of these changes happens.
    if (Item::isLive(vessel) && (vessel->type() == waterusecode::waterVessel || vessel->type() == waterusecode::emptyVessel)) {
        waterusecode::fillVessel(*world, vessel, false);
        world->destroyItem(ingredient);
    }
}

void useDrySource(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* source = args->item.get();
    if (!world || !Item::isLive(source))
        return;
    // Unlike a dropped ingredient, the source is not used up; only the vessel changes.
    if (Item* vessel = waterusecode::nearOfType(*world, source, waterusecode::waterVessel, waterusecode::emptyVessel))
        waterusecode::fillVessel(*world, vessel, false);
    waterusecode::fireTrigger(source);
}

void dropFinishingIngredient(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* ingredient = args->item.get();
    if (!world || !Item::isLive(ingredient))
        return;
    Item* vessel = world->landsOn(ingredient);
    if (!Item::isLive(vessel) || vessel->type() != waterusecode::fullVessel)
        return;
    const std::uint32_t flags = vessel->flags();
    const std::uint32_t state = flags & (waterusecode::stepOne | waterusecode::stepTwo);
    // Both bits are the default, for a vessel that already has two or more. Successive ingredients
    // take the state from 0 to 0x4000, 0x8000 and 0xC000, where it stays.
    std::uint32_t next = waterusecode::stepOne | waterusecode::stepTwo;
    if (state == 0)
        next = waterusecode::stepOne;
    else if (state == waterusecode::stepOne)
        next = waterusecode::stepTwo;
    // Only the two progress bits are replaced; the vessel's other flags are carried over.
    vessel->setFlags((flags & ~(waterusecode::stepOne | waterusecode::stepTwo)) | next);
    // The tag is set at the second ingredient alone, when the state goes from stepOne to stepTwo.
    // A third one moves the bits on but does not touch the tag.
    if (state == waterusecode::stepOne)
        vessel->setTag(waterusecode::finishedTag);
    world->destroyItem(ingredient);
    vessel->playSound("Reserved 0", nullptr, 0);
}

int vesselAfter(int vessel, bool water)
{
    // A vessel that already has what is added returns its own type, as do the full vessel and
    // unknown types through the default. fillVessel reads an equal type as no change and then
    // plays no sound.
    switch (vessel) {
    case waterusecode::emptyVessel:
        return water ? waterusecode::waterVessel : waterusecode::dryVessel;
    case waterusecode::waterVessel:
        return water ? waterusecode::waterVessel : waterusecode::fullVessel;
    case waterusecode::dryVessel:
        return water ? waterusecode::fullVessel : waterusecode::dryVessel;
    default:
        return vessel;
    }
}
