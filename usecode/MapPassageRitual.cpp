/*
 * Recognises a set of items laid out around a focus and turns them into a journey to another map.
 * The damage handler at the end gathers the items and creates the process, which then moves
 * through three states: start the effect, wait for it and consume the items, and travel on a later
 * run. Between runs the items are held as handles and looked up again, since any of them may have
 * gone in the meantime.
 */
#include "usecode/MapPassageRitual.h"

#include "core/CrashBox.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "usecode/LightSources.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/UsecodeArgs.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace mappassageritual {

constexpr int PassageEffect = 143;
constexpr std::uint32_t FireDamage = 0x40;
constexpr std::uint32_t ColdDamage = 0x80;
constexpr std::uint32_t LightningDamage = 0x400;

bool isOffering(int type)
{
    return std::find(std::begin(MapPassageRitual::OfferingTypes), std::end(MapPassageRitual::OfferingTypes), type) !=
           std::end(MapPassageRitual::OfferingTypes);
}

} // namespace mappassageritual

MapPassageRitual::MapPassageRitual(Item* focus, Item* vessel, Item* firstReagent, Item* secondReagent, Item* offering)
    : focus_(focus), vessel_(vessel), firstReagent_(firstReagent), secondReagent_(secondReagent), offering_(offering)
{
    procType = 0;
    savingHold_.take();
}

MapPassageRitual::~MapPassageRitual()
{
    for (ItemHandle* handle : {&focus_, &vessel_, &firstReagent_, &secondReagent_, &offering_, &effectItem_})
        handle->release();
}

// Changes the map only when both the marker and the avatar are live; by then the items are already
// consumed.
void MapPassageRitual::travel()
{
    UsecodeWorld* world = usecodeWorld();
    Item* marker = world->findItemWithTag(DestinationMap, MarkerType, MarkerTag);
    Item* avatar = world->avatar();
    if (!Item::isLive(marker) || !Item::isLive(avatar)) {
        // Static, so the message is logged once per program run and not once per ritual.
        static bool noted = false;
        if (!noted)
            logMessage("ritual: passage finds no destination on map %d; the avatar stays", DestinationMap);
        noted = true;
        return;
    }
    Quaternion heading = world->orientation(avatar);
    // Half a turn about the vertical axis, so the avatar arrives facing opposite to the way they
    // stood.
    heading.multiplyBy(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), std::numbers::pi_v<float>));
    logMessage("ritual: passage to map %d", DestinationMap);
    world->changeMapTo(DestinationMap, Vector3::fromPosition(world->position(marker)), heading);
}

// fail() is also the normal end here, called after travel() as well as when something is missing.
void MapPassageRitual::run()
{
    UsecodeWorld* world = usecodeWorld();
    if (!world) {
        fail();
        return;
    }
    switch (state_) {
    case 0: {
        const int none[4] = {-1, -1, -1, -1};
        PoofEmitter* effect = focus_.get() ? createSpellEffectAtItem(mappassageritual::PassageEffect, 5, focus_.get(), none) : nullptr;
        // Ending here, before anything is destroyed, leaves the four items in place when the focus
        // is gone or no effect could be made.
        if (!effect) {
            fail();
            return;
        }
        effectItem_ = effect->item;
        state_ = 1;
        return;
    }
    // The effect's item serves as the clock: while it exists the ritual waits. An item that has
    // vanished since the start is skipped, and the ritual goes on without it.
    case 1:
        if (effectItem_.get())
            return;
        for (ItemHandle* consumed : {&vessel_, &firstReagent_, &secondReagent_, &offering_})
            if (Item* item = consumed->get())
                world->destroyItem(item);
        state_ = 2;
        return;
    default:
        if (effectItem_.get())
            return;
        travel();
        fail();
    }
}

// Passes fire, lightning and cold on to the light handler, then looks for a complete set of items.
void lightPassageFire(UsecodeArgs* args)
{
    Item* fire = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(fire) || !world)
        return;
    // Fire or lightning wins over cold: 0xC0 holds both fire and cold, takes this branch and goes
    // on to the search, whereas 0x80 alone stops after the light handler. Each call works on a
    // copy, keeping the caller's arguments as they were.
    if (args->value & (mappassageritual::FireDamage | mappassageritual::LightningDamage)) {
        UsecodeArgs light = *args;
        lightDamageHandler(&light);
    } else if (args->value & mappassageritual::ColdDamage) {
        UsecodeArgs light = *args;
        lightDamageHandler(&light);
        return;
    }
    // The focus: the first of its type in the square around the fire.
    std::vector<Item*> near;
    world->collectInSquare(Vector3::fromPosition(world->position(fire)), MapPassageRitual::Reach, near,
                           static_cast<std::size_t>(-1));
    const auto focus = std::find_if(near.begin(), near.end(), [](const Item* item) {
        return Item::isLive(item) && item->type() == MapPassageRitual::FocusType;
    });
    if (focus == near.end())
        return;
    std::vector<Item*> around;
    // Searched around the focus, not the fire, so an item may lie farther from the fire than
    // Reach.
    world->collectInSquare(Vector3::fromPosition(world->position(*focus)), MapPassageRitual::Reach, around,
                           static_cast<std::size_t>(-1));
    Item* vessel = nullptr;
    Item* first = nullptr;
    Item* second = nullptr;
    Item* offering = nullptr;
    for (Item* item : around) {
        if (!Item::isLive(item))
            continue;
        const int type = item->type();
        Item** slot = type == MapPassageRitual::VesselType          ? &vessel
                      : type == MapPassageRitual::FirstReagentType  ? &first
                      : type == MapPassageRitual::SecondReagentType ? &second
                      : mappassageritual::isOffering(type)                            ? &offering
                                                                    : nullptr;
        // The first live item of each kind fills its slot; duplicates are left alone and are not
        // consumed. One offering of any listed type is enough.
        if (slot && !*slot)
            *slot = item;
    }
    if (vessel && first && second && offering)
        new MapPassageRitual(*focus, vessel, first, second, offering);
}
