/*
 * Switches a roasting spit on and off and sets its roast turning. useSpit turns a signal into a
 * change of the roasting flag and calls startSpit when the flag goes on; entering the fast area
 * calls startSpit directly. startSpit picks the roast type from the flags, finds or creates that
 * item at the spit, and hands it to an item mover that does the turning.
 */
#include "usecode/SpitHandlers.h"

#include "usecode/NewItemMover.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <numbers>
#include <vector>

namespace spithandlers {

constexpr std::uint32_t roastingFlag = 0x4000;
constexpr int periodProperty = 61;
constexpr int defaultPeriod = 5000;
constexpr float roastReach = 5.0f;
constexpr std::uint32_t spinForEver = 9;

} // namespace spithandlers

int spitRoastType(std::uint32_t flags)
{
    // Only the two choice bits take part, so the roasting flag and other flags can't affect the
    // type.
    switch (flags & 0x18000) {
    case 0:
        return 3545;
    case 0x8000:
        return 3546;
    case 0x10000:
        return 3547;
    default:
        return -1;
    }
}

void startSpit(Item* spit)
{
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(spit) || !world)
        return;
    const int roastType = spitRoastType(spit->flags());
    if (roastType < 0)
        return; // both choices: nothing to roast
    std::int32_t period = world->getProperty(spit, spithandlers::periodProperty);
    if (period == 0)
        period = spithandlers::defaultPeriod;
    const Quaternion turn = world->orientation(spit);
    // The offset is in the spit's own frame and is turned with it, so the roast's place stays
    // right whichever way the spit faces.
    const Vector3 place = Vector3::fromPosition(world->position(spit)) + Vector3(0, -5, 58).rotated(turn);
    std::vector<Item*> near;
    world->collectInSquare(place, spithandlers::roastReach, near, 63);
    Item* roast = nullptr;
    // A roast already in place is used again; otherwise each start would leave one more on the
    // spit.
    for (Item* item : near)
        if (item->type() == roastType) {
            roast = item;
            break;
        }
    if (!roast)
        roast = world->createItem(roastType,
                                  WorldPoint(static_cast<std::int32_t>(place.x), static_cast<std::int32_t>(place.y),
                                             static_cast<std::int16_t>(place.z)),
                                  turn, 0);
    if (!Item::isLive(roast))
        return;
    // Radians per millisecond, half a turn per period: 5000 gives about 0.00063. The period can't
    // be 0 here, as the default has replaced it.
    const float rate = std::numbers::pi_v<float> / static_cast<float>(period);
    if (NewItemMover* mover = startItemMoverWithVelocity(roast, Vector3(1.0f, 0.0f, 0.0f), rate, spithandlers::spinForEver, 0.0f))
        mover->setName("PigOnASpit");
}

void useSpit(UsecodeArgs* args)
{
    Item* spit = args->item.get();
    if (!Item::isLive(spit))
        return;
    // The low two bits choose the action: 0 toggles, 1 switches on, 2 switches off, and 3 does
    // nothing.
    switch (args->arg & 3) {
    case 0:
        if (spit->flags() & spithandlers::roastingFlag) {
            spit->setFlags(spit->flags() & ~spithandlers::roastingFlag);
        } else {
            spit->setFlags(spit->flags() | spithandlers::roastingFlag);
            startSpit(spit);
        }
        break;
    case 1:
        spit->setFlags(spit->flags() | spithandlers::roastingFlag);
        startSpit(spit);
        break;
    case 2:
        spit->setFlags(spit->flags() & ~spithandlers::roastingFlag);
        break;
    default:
        break;
    }
}

void spitEnteredFastArea(UsecodeArgs* args)
{
    // The item goes on unchecked because startSpit itself rejects one that isn't live. An arg of 0
    // does nothing.
    if (args->arg != 0)
        startSpit(args->item.get());
}
