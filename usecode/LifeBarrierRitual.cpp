/*
 * Handles a stone landing on an altar, then counts altars in a process that runs once.
 * placeVirtueStone unwraps the event's item; placeStoneOnAltar checks it, claims the altar and
 * starts the process, whose run tests whether the set is complete. The two halves share only the
 * taken flag on the altar items, so it must be set before the count starts.
 */
#include "usecode/LifeBarrierRitual.h"

#include "effects/WorldEffects.h"
#include "talk/GlobalFlags.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/UsecodeArgs.h"

#include <vector>

namespace {

struct Stone {
    int type;
    int virtue;
};

constexpr Stone stones[] = {{5288, 1}, {5468, 2}, {4956, 3}, {5508, 4}, {4938, 5}, {5472, 6}, {5291, 7}, {5496, 8}};

constexpr int StoneEffect = 144;
constexpr int PlacedProperty = 88;
constexpr float SweepMargin = 1.0f;
constexpr float SweepAbove = 10.0f;

} // namespace

int virtueOfStone(int type)
{
    for (const Stone& stone : stones)
        if (stone.type == type)
            return stone.virtue;
    return 0;
}

LifeBarrierRitual::LifeBarrierRitual(Item* altar) : altar_(altar)
{
    setName("LifeBarrierRitual");
    procType = 0;
}

LifeBarrierRitual::~LifeBarrierRitual()
{
    altar_.release();
}

void LifeBarrierRitual::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* altar = altar_.get();
    if (world && Item::isLive(altar)) {
        std::vector<Item*> near;
        world->collectInSquare(Vector3::fromPosition(world->position(altar)), CountReach, near,
                               static_cast<std::size_t>(-1));
        int taken = 0;
        // The increment stands last in the condition, so only taken altars count, and the equality
        // holds just once, at the eighth.
        for (Item* item : near)
            if (Item::isLive(item) && item->type() == AltarType && (item->flags() & TakenFlag) && ++taken == Altars)
                GlobalFlags::set(BarrierFlag, 1);
    }
    fail();
}

void placeStoneOnAltar(const ItemHandle& handle)
{
    Item* stone = handle.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(stone) || !world || !GlobalFlags::get(LifeBarrierRitual::OpenFlag))
        return;
    const Vector3 at = Vector3::fromPosition(world->position(stone));
    // The sweep goes straight down at the stone's x and y, from 10 above it to height 0.
    Item* altar = world->sweepHits(stone, at + Vector3(0.0f, 0.0f, SweepAbove), Vector3(at.x, at.y, 0.0f), SweepMargin);
    if (!Item::isLive(altar) || altar->type() != LifeBarrierRitual::AltarType ||
        (altar->flags() & LifeBarrierRitual::TakenFlag))
        return;
    // Marked before the process is created, so that run counts this altar too: seven earlier ones
    // and this one make 8.
    altar->setFlagWord(altar->flags() | LifeBarrierRitual::TakenFlag);
    const WorldPoint centre = world->position(altar);
    const WorldPoint own = world->position(stone);
    // Only x and y come from the altar; the stone keeps its own height and orientation.
    world->place(stone, WorldPoint(centre.x, centre.y, own.z), world->orientation(stone), true);
    world->setProperty(stone, PlacedProperty, 1);
    const int parameters[4] = {virtueOfStone(stone->type()), -1, -1, -1};
    createSpellEffectItemToItem(StoneEffect, 3, stone, stone, parameters);
    new LifeBarrierRitual(altar);
}

void placeVirtueStone(UsecodeArgs* args)
{
    placeStoneOnAltar(args->item);
}
