/*
 * Reacts to contact and damage events by sending a Damage event to the partner, destroying the
 * item, or starting and stopping a burn on a character. Each acting handler takes its items from
 * the handles in the arguments and checks that they are live before touching them. Damage amounts
 * taken from an item's property are narrowed to a signed byte before they are sent.
 */
#include "usecode/ContactHandlers.h"

#include "usecode/FireDamageProcess.h"
#include "usecode/LightSources.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

namespace contacthandlers {

constexpr std::int32_t fireDamage = 0x40;
constexpr std::int32_t coldDamage = 0x80;
// Includes the cold bit 0x80, so cold damage also breaks the items that use breakOnDamage().
constexpr std::int32_t breakingDamage = 0x82;
constexpr int hitPointsProperty = 16;
constexpr int scorchAmount = 25;
constexpr int fireTouchAmount = 4;
constexpr int characterTypes = 512;

bool solid(const Item* item)
{
    return Item::isLive(item) && (item->flags() & Item::flagSolid);
}

// The property taken as a signed byte, as the damage amount goes out.
int signedByte(std::int32_t value)
{
    // Values above 127 wrap to negative: 100 stays 100, but 200 goes out as -56.
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF));
}

std::int32_t hitPoints(const Item* item)
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? world->getProperty(item, hitPointsProperty) : 0;
}

void destroy(Item* item)
{
    if (UsecodeWorld* world = usecodeWorld())
        world->destroyItem(item);
}

} // namespace contacthandlers

void shatterOnCold(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (Item::isLive(item) && (args->value & contacthandlers::coldDamage) && item->tag() != 0)
        contacthandlers::destroy(item);
}

void breakOnDamage(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (Item::isLive(item) && (args->value & contacthandlers::breakingDamage))
        contacthandlers::destroy(item);
}

// The contact phase is not tested, so any contact event with a solid partner sets this off.
void burnAndBreakOnContact(UsecodeArgs* args)
{
    Item* item = args->item.get();
    Item* partner = args->other.get();
    if (!Item::isLive(item) || !contacthandlers::solid(partner))
        return;
    // The damage is sent first because its amount is read from the item, which is destroyed right
    // after.
    sendUsecodeEvent(partner, usecodeEvent::Damage, item, contacthandlers::signedByte(contacthandlers::hitPoints(item)), contacthandlers::fireDamage);
    // The partner's handler may have destroyed the item already, so it is checked again.
    if (Item::isLive(item))
        contacthandlers::destroy(item);
}

// The product is formed before narrowing: 42 gives 126, while 50 gives 150, which goes out as
// -106.
void burnOnContact(UsecodeArgs* args)
{
    Item* item = args->item.get();
    Item* partner = args->other.get();
    if (args->value == contactBegan && Item::isLive(item) && contacthandlers::solid(partner))
        sendUsecodeEvent(partner, usecodeEvent::Damage, item, contacthandlers::signedByte(3 * contacthandlers::hitPoints(item)), contacthandlers::fireDamage);
}

void scorchOnContact(UsecodeArgs* args)
{
    Item* item = args->item.get();
    Item* partner = args->other.get();
    // No source item is passed with the damage here, unlike in the other burning handlers.
    if (args->value == contactBegan && Item::isLive(item) && contacthandlers::solid(partner))
        sendUsecodeEvent(partner, usecodeEvent::Damage, nullptr, contacthandlers::scorchAmount, contacthandlers::fireDamage);
}

void ignoreContact(UsecodeArgs*) {}

void ignoreSignal(UsecodeArgs*) {}

void fireContact(UsecodeArgs* args)
{
    Item* fire = args->item.get();
    Item* toucher = args->other.get();
    if (!Item::isLive(toucher) || !Item::isLive(fire))
        return;
    const Type* type = Type::get(fire->type());
    // A fire counts as a light by its own type or by its base type; a type with no record is
    // judged on the first test alone.
    const bool light = fire->type() == lights::rootType || (type && type->baseType == lights::rootType);
    if (light && !(fire->flags() & lights::flagLit))
        return;
    if (toucher->type() < contacthandlers::characterTypes) {
        if (args->value == contactBegan) {
            // The lookup keeps a character touching a second fire from burning twice over.
            if (!findItemProcess(toucher, FireDamageProcess::type))
                new FireDamageProcess(toucher, fire);
        } else if (args->value == contactEnded) {
            if (ItemProcess* burning = findItemProcess(toucher, FireDamageProcess::type))
                burning->fail();
        }
        return;
    }
    // Anything that is not a character is hit once per event, whatever the contact phase.
    sendUsecodeEvent(toucher, usecodeEvent::Damage, fire, contacthandlers::fireTouchAmount, contacthandlers::fireDamage);
}
