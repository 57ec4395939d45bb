/*
 * Handles fire damage to a ritual altar, the altar's first fast-area entry, and the use of scrolls
 * and books. The altar remembers in its own flags that its candles were made, so later entries add
 * none. Scrolls and books share one routine that differs only in how the text is opened.
 */
#include "usecode/FurtherItemHandlers.h"

#include "core/Quaternion.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/UsecodeArgs.h"

#include <numbers>
#include <vector>

namespace {

constexpr std::int32_t fireDamage = 0x40;
constexpr int lightSourceBase = 576;
constexpr float lightReach = 70.0f;
constexpr int candleType = 2912;
constexpr float pentagonRadius = 62.0f;
constexpr std::uint32_t doneFlag = 0x4000;
constexpr std::uint32_t compactCreation = 1024;
constexpr int bookTextProperty = 77;

void runTrigger0(Item* item)
{
    if (triggerSystem && item)
        triggerSystem->triggerItem(item, 0, 0);
}

} // namespace

void altarDamage(UsecodeArgs* args)
{
    Item* altar = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!altar || !world || !(args->value & fireDamage))
        return;
    std::vector<Item*> near;
    // The limit of -1 becomes the largest size_t, so the number of items gathered is in effect not
    // bounded.
    world->collectInSquare(Vector3::fromPosition(world->position(altar)), lightReach, near, static_cast<std::size_t>(-1));
    for (Item* item : near) {
        const Type* type = Type::get(item->type());
        // Passes the same fire bit on to each light source nearby; the altar is left out so that
        // it does not receive its own event.
        if (item != altar && type && type->baseType == lightSourceBase)
            sendUsecodeEvent(item, usecodeEvent::Damage, nullptr, 0, fireDamage);
    }
    world->startBindRitual(altar);
}

void altarFastArea(UsecodeArgs* args)
{
    Item* altar = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (args->arg != 1 || !altar || !world || (altar->flags() & doneFlag))
        return;
    const Quaternion turn = world->orientation(altar);
    const Vector3 centre = Vector3::fromPosition(world->position(altar));
    const Vector3 offset = Vector3(3.0f, -2.0f, 13.0f).rotated(turn);
    const Vector3 first = Vector3(0.0f, 1.0f, 0.0f).rotated(turn);
    const std::uint32_t creation = altar->isCompact() ? compactCreation : 0;
    for (int k = 0; k < 5; ++k) {
        // The candles stand 72 degrees apart, and the whole figure turns with the altar. For an
        // unturned altar the first one lies at the centre plus (3, 60, 13): 62 along y, then the
        // offset.
        const float angle = static_cast<float>(k) * 72.0f * std::numbers::pi_v<float> / 180.0f;
        const Vector3 at = centre + first.rotatedZ(angle) * pentagonRadius + offset;
        Item* candle = world->createItem(candleType, WorldPoint(at), Quaternion(), creation);
        if (!candle)
            continue;
        candle->setFlags(candle->flags() | Item::flagSolid);
        world->setProperty(candle, 88, 1);
        world->setProperty(candle, 61, 1);
    }
    // Set even if some candles could not be made, so the altar does not try again and double the
    // others.
    altar->setFlags(altar->flags() | doneFlag);
}

namespace {

void openReadable(UsecodeArgs* args, bool scroll)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!item || !world)
        return;
    // The property is passed on raised by one: 5 opens as 6, while 0 or less opens nothing. The
    // trigger below runs either way.
    if (const std::int32_t text = world->getProperty(item, bookTextProperty); text > 0)
        world->openReadable(item, text + 1, scroll);
    runTrigger0(item);
}

} // namespace

void useScroll(UsecodeArgs* args)
{
    openReadable(args, true);
}

void useBook(UsecodeArgs* args)
{
    openReadable(args, false);
}
