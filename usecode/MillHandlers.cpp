#include "usecode/MillHandlers.h"

#include "usecode/AnimateWindmill.h"
#include "usecode/NewItemMover.h"
#include "usecode/SafeItemRotationProcess.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <array>
#include <vector>

namespace millhandlers {

constexpr std::uint32_t madeFlag = 0x4000;
constexpr std::uint32_t reversedFlag = 0x8000;
constexpr std::uint32_t partCreation = 0x400;
constexpr std::uint32_t specialListFlag = 0x100000;
constexpr std::uint32_t spinForEver = 9;
constexpr float runeSpinRate = 0.0062831854f;
constexpr float partReach = 2.0f;

WorldPoint offsetPoint(const UsecodeWorld& world, Item* mill, const Vector3& offset)
{
    const Vector3 at = Vector3::fromPosition(world.position(mill)) + offset.rotated(world.orientation(mill));
    return WorldPoint(static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y), static_cast<std::int16_t>(at.z));
}

// The part of the type at the point: one already there (made at an earlier entry and still in
// the store) or a new one.
Item* makePart(UsecodeWorld& world, int type, const WorldPoint& at, const Quaternion& orientation)
{
    std::vector<Item*> near;
    world.collectInSquare(Vector3::fromPosition(at), partReach, near, 63);
    for (Item* item : near)
        if (item->type() == type)
            return item;
    Item* part = world.createItem(type, at, orientation, partCreation);
    if (Item::isLive(part))
        part->setFlags(part->flags() | specialListFlag);
    return Item::isLive(part) ? part : nullptr;
}

struct Rune {
    int type;
    std::uint16_t tag;
};
constexpr std::array<Rune, 8> runes{{{4883, 1}, {4889, 2}, {4884, 3}, {4885, 4},
                                     {4886, 5}, {4887, 6}, {4888, 7}, {4890, 8}}};

} // namespace millhandlers

void startWaterMill(UsecodeArgs* args)
{
    Item* mill = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (args->arg == 0 || !Item::isLive(mill) || !world)
        return;
    const Quaternion turn = world->orientation(mill);
    Item* wheel =
        millhandlers::makePart(*world, 2931, millhandlers::offsetPoint(*world, mill, Vector3(64, 0, 80)), turn);
    Item* stone =
        millhandlers::makePart(*world, 2930, millhandlers::offsetPoint(*world, mill, Vector3(64, 113, 0)), turn);
    mill->setFlags(mill->flags() | millhandlers::madeFlag);
    const float d = (mill->flags() & millhandlers::reversedFlag) ? -1.0f : 1.0f;
    if (wheel)
        new SafeItemRotationProcess(mill, wheel, Vector3(0.0f, d, 0.0f), "WaterWheel");
    if (stone)
        new SafeItemRotationProcess(mill, stone, Vector3(0.0f, 0.0f, -d), "WaterMillStone");
}

void startWindmill(UsecodeArgs* args)
{
    Item* mill = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (args->arg == 0 || !Item::isLive(mill) || !world)
        return;
    const Quaternion turn = world->orientation(mill);
    const Quaternion rotorTurn =
        Quaternion::product(turn, Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), 2.3562f));
    if (Item* rotor = millhandlers::makePart(
            *world, 3232, millhandlers::offsetPoint(*world, mill, Vector3(-117, -254, 487)), rotorTurn))
        new SafeItemRotationProcess(mill, rotor, Vector3(-1.0f, 0.0f, 0.0f), "WindmillBlade");
    const Quaternion stoneTurn =
        Quaternion::product(turn, Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, -1.0f), 0.19634955f));
    if (Item* stone = millhandlers::makePart(
            *world, 3233, millhandlers::offsetPoint(*world, mill, Vector3(0, -372, 0)), stoneTurn))
        new SafeItemRotationProcess(mill, stone, Vector3(0.0f, 0.0f, -1.0f), "WindmillStone");
}

void startWindmillHub(UsecodeArgs* args)
{
    if (args->arg != 0 && Item::isLive(args->item.get()))
        new AnimateWindmill(*args);
}

void spawnShrineRune(UsecodeArgs* args)
{
    Item* spawner = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(spawner) || !world || (spawner->flags() & millhandlers::madeFlag))
        return;
    const millhandlers::Rune& rune = millhandlers::runes[(spawner->flags() & 0x38000) >> 15];
    const WorldPoint at = millhandlers::offsetPoint(*world, spawner, Vector3(101, 0, 386));
    Item* made = world->createItem(rune.type, at, Quaternion(), 0);
    if (Item::isLive(made)) {
        made->setTag(rune.tag);
        made->setFlags(made->flags() | Item::flagSolid);
        world->setProperty(made, 83, 2);
        world->place(made, world->position(made), world->orientation(made), false);
        if (NewItemMover* mover = startItemMoverWithVelocity(
                made, Vector3(0.0f, 0.0f, 1.0f), millhandlers::runeSpinRate, millhandlers::spinForEver, 0.0f))
            mover->setName("RuneMover");
    }
    spawner->setFlags(spawner->flags() | millhandlers::madeFlag);
}
