/*
 * Answers usecode events for plates, tiles, gates, detectors and similar mechanisms. A handler
 * takes its items from the arguments, leaves early when one it needs is not live, and turns the
 * contact or argument into triggers, flags, properties or a map change. Lasting state sits on the
 * items themselves, in flag bits and numbered properties. The same bit differs in meaning from one
 * kind of item to another: 0x10000 silences a rune plate during a map change, lets items other
 * than the avatar work a contact plate, and keeps a glow tile's level fixed.
 */
#include "usecode/MechanismHandlers.h"

#include "core/Quaternion.h"
#include "scene/Element.h"
#include "talk/GlobalFlags.h"
#include "usecode/MechanismHooks.h"
#include "usecode/SkygateDestinations.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/Type.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float pi = 3.14159265358979f;

// One shrine: the plate's tag, the type of the NPC that records progress, and the two item types
// that belong on the plate.
struct ShrinePlate {
    std::uint16_t tag;
    int npcType;
    int runeType;
    int secondType;
};

constexpr ShrinePlate shrinePlates[] = {
    {65535, 291, 4883, 4956}, {65534, 294, 4889, 4938}, {65533, 313, 4884, 5472}, {65532, 58, 4887, 5468},
    {65531, 60, 4885, 5496},  {65530, 68, 4890, 5288},  {65529, 51, 4886, 5508},  {65528, 59, 4888, 5291},
};

bool hasFlag(const Item* item, std::uint32_t bit)
{
    return (item->flags() & bit) != 0;
}

void setBits(Item* item, std::uint32_t bits)
{
    item->setFlagWord(item->flags() | bits);
}

void clearBits(Item* item, std::uint32_t bits)
{
    item->setFlagWord(item->flags() & ~bits);
}

bool mapChanging(const UsecodeWorld& world)
{
    return world.gameMode() == 3;
}

// True for the base itself and for types derived from it; the chain search gives a negative result
// when the base is not found.
bool isBasedOn(int type, int base)
{
    return Type::findInChain(type, [base](const Type& t) { return &t == Type::get(base); }) >= 0;
}

// Steps shared by the rune and flag plates: the plate, or null when the contact is to be ignored;
// off is set for an ending contact.
Item* countedPlate(const UsecodeWorld* world, const UsecodeArgs* args, bool& off)
{
    Item* plate = args->item.get();
    if (!world || !Item::isLive(plate) || (mapChanging(*world) && hasFlag(plate, 0x10000)))
        return nullptr;
    if (args->value != contactBegan && args->value != contactEnded)
        return nullptr;
    off = args->value == contactEnded;
    // 0x4000 makes a plate ignore beginnings and 0x8000 endings, so a plate with both reacts to
    // neither.
    if ((!off && hasFlag(plate, 0x4000)) || (off && hasFlag(plate, 0x8000)))
        return nullptr;
    return plate;
}

// Items of the tile's type with its tag within 1280 units, the tile itself left out.
std::vector<Item*> sameTagTiles(UsecodeWorld& world, Item* tile)
{
    std::vector<Item*> found;
    std::vector<Item*> near;
    world.collectInSphere(Vector3::fromPosition(world.position(tile)), 1280.0f, near, 256);
    for (Item* item : near)
        if (item != tile && Item::isLive(item) && item->type() == tile->type() && item->tag() == tile->tag())
            found.push_back(item);
    return found;
}

// The level a tile returns to after being pressed. 0x8000 is tested first and wins if both bits
// are set; triggerGlowTile() keeps them exclusive.
int glowRestLevel(const Item* tile)
{
    if (hasFlag(tile, 0x8000))
        return mechanism::glowDark;
    return hasFlag(tile, 0x4000) ? mechanism::glowDim : mechanism::glowRest;
}

void becomeSwapped(Item* plate)
{
    if (UsecodeWorld* world = usecodeWorld())
        world->setItemType(plate, mechanism::swappedPlateType);
}

} // namespace

bool mechanism::isAvatar(const Item* item)
{
    return item && item->type() == avatarType;
}

// Accepts derived types and skips dormant items and the starting item itself. Squared distances
// are enough for comparing, and of two equally near items the first one found stays. Null when
// nothing fits.
Item* mechanism::findNearestOfType(const Item* around, int type, float range)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !around)
        return nullptr;
    const Vector3 centre = Vector3::fromPosition(world->position(around));
    std::vector<Item*> near;
    world->collectInSquare(centre, range, near, 1024);
    Item* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (Item* item : near) {
        if (!Item::isLive(item) || item == around || hasFlag(item, Item::flagDormant) || !isBasedOn(item->type(), type))
            continue;
        const float distance = (Vector3::fromPosition(world->position(item)) - centre).lengthSquared();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = item;
        }
    }
    return best;
}

// Works in two ways by the plate's tag. Above the shrine floor, items laid on the plate are
// recorded on the shrine's NPC; otherwise property 64 says who may set off the ordinary triggers 0
// and 1.
void contactRunePlate(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    bool off = false;
    Item* plate = countedPlate(world, args, off);
    if (!plate)
        return;
    Item* other = args->other.get();
    if (plate->tag() > mechanism::shrineTagFloor) {
        const ShrinePlate* row = nullptr;
        for (const ShrinePlate& entry : shrinePlates)
            if (entry.tag == plate->tag())
                row = &entry;
        if (!row || !Item::isLive(other))
            return;
        std::uint32_t bit = 0;
        if (other->type() == row->runeType)
            bit = 0x10000;
        else if (other->type() == row->secondType)
            bit = 0x20000;
        else
            return;
        // The NPC carries the two bits, so they last between contacts. On the plate tagged 65535,
        // item 4883 sets 0x10000 on NPC type 291 and fires trigger 3; adding 4956 sets 0x20000 and
        // fires trigger 2.
        Item* npc = world->findItemOfTypeWithTag(world->currentMap(), plate->tag(), row->npcType, world->position(plate),
                                                 1280);
        if (!Item::isLive(npc))
            return;
        // Taking an item away undoes its bit without firing a trigger.
        if (off) {
            clearBits(npc, bit);
            return;
        }
        setBits(npc, bit);
        const bool both = hasFlag(npc, 0x10000) && hasFlag(npc, 0x20000);
        fireMechanismTrigger(plate, both ? 2 : 3);
        return;
    }
    // Zero switches the plate off altogether. The low two bits choose who counts: 1 and 2 the
    // avatar, 3 an item with the plate's tag, 0 any live item. For that last case another bit must
    // be set, as in the value 4.
    const std::int32_t p = world->getProperty(plate, 64);
    if (p == 0 || !Item::isLive(other))
        return;
    switch (p & 3) {
    case 1:
    case 2:
        if (!mechanism::isAvatar(other))
            return;
        break;
    case 3:
        if (other->tag() != plate->tag())
            return;
        break;
    default:
        break;
    }
    fireMechanismTrigger(plate, off ? 1 : 0);
}

// Shares the contact rules of the rune plate but reads property 64 differently. With low bits 0
// and a nonzero value the avatar fires the triggers; with 1 the contact is mirrored in a global
// flag chosen by what touches the plate; 2 and 3 do nothing.
void contactFlagPlate(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    bool off = false;
    Item* plate = countedPlate(world, args, off);
    if (!plate)
        return;
    Item* other = args->other.get();
    const std::int32_t p = world->getProperty(plate, 64);
    if (p == 0 || !Item::isLive(other))
        return;
    if ((p & 3) == 0) {
        if (mechanism::isAvatar(other))
            fireMechanismTrigger(plate, off ? 1 : 0);
        return;
    }
    if ((p & 3) != 1)
        return;
    int flag = 0;
    if (other->type() == 234)
        flag = 751;
    else if (mechanism::isAvatar(other))
        flag = 752;
    else if (other->type() == 5775)
        flag = 753;
    else
        return;
    // The flag follows the contact: 1 when it begins and 0 when it ends, without counting how many
    // items of that type are on the plate.
    GlobalFlags::set(flag, off ? 0 : 1);
}

void shatterOnDamage(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* item = args->item.get();
    // Either bit of the mask is enough: an argument of 0x80 or 0x02 destroys the item, 0x40 alone
    // leaves it.
    if (world && Item::isLive(item) && (args->arg & 0x82) != 0)
        world->destroyItem(item);
}

void damageOnContact(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* item = args->item.get();
    Item* other = args->other.get();
    if (!world || !Item::isLive(item) || !Item::isLive(other) || !hasFlag(other, Item::flagSolid))
        return;
    const std::int32_t hits = world->getProperty(item, 16);
    if (hits == 0)
        return;
    // The low byte is read as signed and the higher bits are dropped: 0x0A sends 10, 0xF6 sends
    // -10.
    const int amount = static_cast<std::int8_t>(hits & 0xFF);
    sendUsecodeEvent(other, usecodeEvent::Damage, item, amount, 0x40);
}

void detectItemContact(UsecodeArgs* args)
{
    Item* detector = args->item.get();
    Item* other = args->other.get();
    if (!Item::isLive(detector) || !Item::isLive(other) || (args->value != 1 && args->value != 2))
        return;
    // With 0x4000 set, a detector lets items carrying its own tag pass without any effect.
    if (hasFlag(detector, 0x4000) && other->tag() == detector->tag())
        return;
    // Comes before the type is looked at, so it also applies to items that fire no trigger.
    setBits(other, Item::flagSolid);
    switch (other->type()) {
    case 1298:
    case 1301:
    case 2139:
    case 2149:
    case 4252:
        fireMechanismTrigger(detector, 0);
        break;
    case 2131:
        // Fired while the item still exists; it is destroyed afterwards.
        fireMechanismTrigger(detector, 1);
        if (UsecodeWorld* world = usecodeWorld())
            world->destroyItem(other);
        break;
    default:
        break;
    }
}

// Translates a camera point's place, orientation and argument into one call of the startCamera
// hook, and does nothing when no hook is installed. The camera's target lies 64 units below the
// point's position.
void startCameraPoint(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* point = args->item.get();
    auto start = MechanismHooks::get().startCamera;
    if (!world || !Item::isLive(point) || !start)
        return;
    const WorldPoint at = world->position(point);
    const Vector3 target(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z - 64));
    int heading = 0;
    int unusedX = 0;
    int unusedY = 0;
    const Quaternion orientation = world->orientation(point);
    orientation.getEulerDegrees(heading, unusedX, unusedY);
    float first = 0.0f;
    float second = 0.0f;
    float third = 0.0f;
    orientation.getEuler(first, second, third);
    // Turns the heading by half a circle and converts it to radians: a heading of 270 becomes 90
    // degrees, or pi/2.
    const float yaw = static_cast<float>((heading + 180) % 360) * pi / 180.0f;
    const float pitch = -second;
    // The low half of property 61 is the camera's distance; the high half has no use here.
    const float distance = static_cast<float>(world->getProperty(point, 61) & 0xFFFF);
    // The low 11 bits count half seconds and the five bits above them are options. The argument
    // 0x8004 gives 2000 ms with flag 0x1.
    const std::int32_t ms = (args->arg & 0x7FF) * 500;
    std::uint32_t flags = 0;
    if (args->arg & 0x8000)
        flags |= 0x1;
    if (args->arg & 0x4000)
        flags |= 0x2;
    if (args->arg & 0x2000)
        flags |= 0x4;
    if (args->arg & 0x1000)
        flags |= 0x8;
    if (args->arg & 0x800)
        flags |= 0x40;
    start(target, yaw, pitch, distance, ms, flags, point);
}

// Bit 0x20000 keeps the plate quiet during a map change, and 0x10000 opens it to items other than
// the avatar.
void contactPlate(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* plate = args->item.get();
    Item* other = args->other.get();
    if (!world || !Item::isLive(plate) || !Item::isLive(other))
        return;
    if (mapChanging(*world) && hasFlag(plate, 0x20000))
        return;
    if (!mechanism::isAvatar(other) && !hasFlag(plate, 0x10000))
        return;
    if (args->value == contactBegan)
        fireMechanismTrigger(plate, 0);
    else if (args->value == contactEnded)
        fireMechanismTrigger(plate, 1);
}

// Unlike contactPlate(), this one does not look at what touches it, so any contact counts, even
// one whose other item is no longer live.
void contactTriggerPlate(UsecodeArgs* args)
{
    Item* plate = args->item.get();
    if (!Item::isLive(plate))
        return;
    if (args->value == contactBegan)
        fireMechanismTrigger(plate, 0);
    else if (args->value == contactEnded)
        fireMechanismTrigger(plate, 1);
}

// An unarmed gate passes the avatar's contacts on to a nearby marker; an armed one sends the
// avatar to the destination chosen in its property. The armed path does not look at whether the
// contact began or ended.
void contactSkygate(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* gate = args->item.get();
    Item* traveller = args->other.get();
    if (!world || !Item::isLive(gate) || !mechanism::isAvatar(traveller))
        return;
    const std::int32_t chosen = world->getProperty(gate, skygate::armedProperty);
    const std::int32_t effect = world->getProperty(gate, skygate::effectProperty);
    if (chosen == 0) {
        if (Item* relay = mechanism::findNearestOfType(gate, mechanism::markerType, 384.0f)) {
            if (args->value == contactBegan)
                fireMechanismTrigger(relay, 0);
            else if (args->value == contactEnded)
                fireMechanismTrigger(relay, 1);
        }
        return;
    }
    // Choices run from 1 to 8 and the table from 0, so choice 1 reads entry 0. Anything outside
    // that range must stop here, before the indexing.
    if (chosen < 1 || chosen > 8)
        return;
    SkygateDestinations table;
    buildSkygateDestinations(table);
    const SkygateDestination& entry = table[static_cast<std::size_t>(chosen - 1)];
    const Vector3 apart = entry.position - Vector3::fromPosition(world->position(gate));
    // Less than 256 units from the chosen destination, the gate is taken to be the arrival end:
    // the arrival flag is reset and the gate's effect stopped, with no further travel.
    if (apart.lengthSquared() < 256.0f * 256.0f) {
        GlobalFlags::set(skygate::arrivalFlag, 0);
        if (auto stop = MechanismHooks::get().stopEffect)
            stop(effect);
        return;
    }
    // Disarmed before the map changes, so that a later contact with this gate takes the relay path
    // instead of travelling again.
    world->setProperty(gate, skygate::armedProperty, 0);
    // The traveller's own orientation turned half a circle about the vertical axis.
    const Quaternion turned =
        Quaternion::product(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), pi), world->orientation(traveller));
    if (auto change = MechanismHooks::get().changeMapTo)
        change(entry.map, entry.position, turned);
    GlobalFlags::set(skygate::arrivalFlag, entry.arrivalValue);
}

// A nonzero argument prepares the pad, and zero stops the effect recorded in property 65, where -1
// means none.
void releaseItemEffect(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* pad = args->item.get();
    if (!world || !Item::isLive(pad))
        return;
    if (args->arg != 0) {
        // Done once per pad, with 0x4000 as the mark. Without it, each later preparation would
        // overwrite a recorded effect with -1, and that effect could no longer be stopped.
        if (!hasFlag(pad, 0x4000)) {
            world->setProperty(pad, 65, -1);
            setBits(pad, 0x4000);
        }
        return;
    }
    const std::int32_t effect = world->getProperty(pad, 65);
    if (effect != -1) {
        if (auto stop = MechanismHooks::get().stopEffect)
            stop(effect);
        // Forgotten after stopping, so a second call with zero does not stop the same number
        // again.
        world->setProperty(pad, 65, -1);
    }
}

// A pressed tile lights every tile sharing its type and tag nearby, and releasing it sets them
// back. Tag 0 means the tile stands alone. A fixed tile still fires its own triggers but changes
// no level and reaches no others.
void contactGlowTile(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* tile = args->item.get();
    if (!world || !Item::isLive(tile))
        return;
    const bool fixed = hasFlag(tile, 0x10000);
    if (args->value == contactBegan) {
        if (!fixed) {
            world->setProperty(tile, 32, mechanism::glowPressed);
        }
        fireMechanismTrigger(tile, 0);
        if (fixed || tile->tag() == 0)
            return;
        for (Item* other : sameTagTiles(*world, tile)) {
            world->setProperty(other, 32, mechanism::glowPressed);
            fireMechanismTrigger(other, 0);
        }
    } else if (args->value == contactEnded) {
        if (fixed) {
            fireMechanismTrigger(tile, 1);
            return;
        }
        // Taken from the released tile's flags and given to the whole group, whatever the other
        // tiles' own flags say.
        const int level = glowRestLevel(tile);
        world->setProperty(tile, 32, level);
        fireMechanismTrigger(tile, 1);
        if (tile->tag() == 0)
            return;
        for (Item* other : sameTagTiles(*world, tile)) {
            world->setProperty(other, 32, level);
            fireMechanismTrigger(other, 0);
        }
    }
}

void placeGlowTile(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* tile = args->item.get();
    if (!world || !Item::isLive(tile) || args->arg == 0)
        return;
    int level = mechanism::glowRest;
    if (hasFlag(tile, 0x10000))
        level = mechanism::glowDark;
    else if (hasFlag(tile, 0x4000))
        level = mechanism::glowDim;
    world->setProperty(tile, 32, level);
    setBits(tile, Item::flagHidden);
    // The level and the flag are stored in any case; the material is set only on a model that is
    // shown.
    if (world->isShown(tile))
        if (Element* model = world->element(tile))
            model->setMaterialFrame(-1, 0);
}

// Changes the level and the flag bits together, because glowRestLevel() later rebuilds the level
// from those bits when a pressed tile is released. 0xC000 clears both bits at once.
void triggerGlowTile(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* tile = args->item.get();
    if (!world || !Item::isLive(tile))
        return;
    switch (args->arg) {
    case 0:
        world->setProperty(tile, 32, mechanism::glowRest);
        clearBits(tile, 0xC000);
        break;
    case 1:
        world->setProperty(tile, 32, mechanism::glowDim);
        clearBits(tile, 0x8000);
        setBits(tile, 0x4000);
        break;
    case 2:
        world->setProperty(tile, 32, mechanism::glowDark);
        clearBits(tile, 0x4000);
        setBits(tile, 0x8000);
        break;
    default:
        break;
    }
}

void triggerSwapPlate(UsecodeArgs* args)
{
    if (Item* plate = args->item.get(); Item::isLive(plate))
        becomeSwapped(plate);
}

void contactSwapPlate(UsecodeArgs* args)
{
    Item* plate = args->item.get();
    Item* other = args->other.get();
    if (!Item::isLive(plate) || !Item::isLive(other) || args->value != contactBegan)
        return;
    // Bits 15 and 16 of the flags say who may work the plate: 0x8000 gives 1, types below 512;
    // 0x10000 gives 2, the avatar; with neither or both set, any live item will do.
    const std::uint32_t who = (plate->flags() >> 15) & 3;
    if (who == 1 && other->type() >= 512)
        return;
    if (who == 2 && !mechanism::isAvatar(other))
        return;
    // 0x4000 keeps the plate's type as it is; the trigger fires either way, and after the swap
    // when there is one.
    if (!hasFlag(plate, 0x4000))
        becomeSwapped(plate);
    fireMechanismTrigger(plate, 0);
}
