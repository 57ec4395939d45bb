#include "usecode/MonsterGeneratorProcess.h"

#include "core/Random.h"
#include "npc/CombatSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <array>
#include <vector>

namespace {

constexpr std::array<int, MonsterGeneratorProcess::kinds> spawnTable = {
    0,   0,   193, 35,  187, 142, 184, 130, 326, 206, 220, 16,  217, 202, 210, 192, 34,  -1,  186, 199, 45, 194,
    28,  203, 242, 195, 198, 198, 47,  183, 87,  304, 37,  209, 293, 85,  332, 15,  19,  50,  76,  44, 207,
    302, 298, 46,  155, 300, 204, 205, 288, -1,  106, 158, 208, 185, 97,  160, 74,  297, 144, 145, 66, 302,
};
constexpr float searchHalfSize = 1900.0f;
constexpr std::size_t countLimit = 99;

bool isBasedOn(int type, int base)
{
    return Type::findInChain(type, [base](const Type& t) { return &t == Type::get(base); }) >= 0;
}

} // namespace

MonsterGeneratorProcess::MonsterGeneratorProcess()
{
    setName("MonsterGeneratorProcess");
    procType = 0;
}

MonsterGeneratorProcess::MonsterGeneratorProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("MonsterGeneratorProcess");
    procType = 0;
}

int MonsterGeneratorProcess::spawnType(int kind)
{
    // Kinds outside the table spawn nothing.
    return kind >= 0 && kind < kinds ? spawnTable[static_cast<std::size_t>(kind)] : -1;
}

void MonsterGeneratorProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* generator = item.get();
    if (!world || !Item::isLive(generator)) {
        fail();
        return;
    }
    const std::int32_t chance = world->getProperty(generator, 129);
    // random15 rather than the C library's generator, whose range times 100 may overflow.
    const int roll = 1 + random15() * 100 / 32767;
    const int kind = world->getProperty(generator, 128);
    const int type = kind > 0 ? spawnType(kind) : 0;
    if (chance > 0 && chance >= roll && type > 0) {
        const WorldPoint at = world->position(generator);
        std::vector<Item*> near;
        world->collectInSquare(Vector3::fromPosition(at), searchHalfSize, near, 4096);
        std::size_t count = 0;
        for (const Item* other : near)
            if (count < countLimit && Item::isLive(other) && !other->isCompact() && isBasedOn(other->type(), type))
                ++count;
        if (static_cast<std::int32_t>(count) < world->getProperty(generator, 130)) {
            if (Item* made = world->createItem(type, at, world->orientation(generator), 2)) {
                made->setTag(static_cast<std::uint16_t>(world->getProperty(generator, 131)));
                if (type == 46)
                    made->setFlagWord(made->flags() | Item::flagHidden);
                else if (type == 194)
                    made->setFlags(made->flags() | 0x4000);
                if (combatSystem)
                    if (Combatant* combatant = combatSystem->getCombatant(type))
                        combatSystem->resetAllegiance(*combatant);
            }
        }
    }
    fail();
}

void generatorEnteredFastArea(UsecodeArgs* args)
{
    Item* generator = args->item.get();
    if (args->arg == 1 && Item::isLive(generator) && !(generator->flags() & MonsterGeneratorProcess::flagOff))
        new MonsterGeneratorProcess(*args);
}
