/*
 * Builds the small world in which magic tests run: three items, fresh process and NPC tables, and
 * a StubSpell registered for each spell number from 1 to 47. Reports made through animation
 * callback 16 are added as text to the static callbacks list, which the constructor empties. The
 * tables are global, so the constructor and destructor both reset them, and two such worlds must
 * not exist at once.
 */
#include "MagicWorld.h"

#include "core/ProcessTable.h"
#include "magic/SpellClasses.h"
#include "motion/animation/FrameCallbackTable.h"
#include "npc/ArmourTable.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "world/Item.h"

#include <cstring>

std::vector<std::string> MagicWorld::callbacks;

namespace {

// Spell 26 gives 132; spell 47 leaves the rule, with 169 where the sum would be 153.
int procTypeOf(int spell)
{
    return spell == 47 ? 169 : 106 + spell;
}

std::vector<int> baseTypes()
{
    std::vector<int> types(6000);
    for (std::size_t n = 0; n < types.size(); ++n)
        types[n] = static_cast<int>(n);
    // Every type is its own base except these 42, both ends included, which share the spell item
    // base.
    for (int n = 5330; n <= 5371; ++n)
        types[static_cast<std::size_t>(n)] = SpellTable::SpellItemBaseType;
    return types;
}

// N is a template parameter, so the lambdas can use it without capturing anything.
template <int N>
void registerStub()
{
    SpellClasses::set(
        N,
        [](Item* caster, Item* target, std::uint32_t flags, int animation, int callback) -> Spell* {
            return new StubSpell(N, caster, target, flags, animation, callback);
        },
        []() -> Spell* { return new StubSpell(N); });
}

template <int... N>
void registerStubs(std::integer_sequence<int, N...>)
{
    (registerStub<N + 1>(), ...);
}

void recordCallback(std::int32_t first, std::int32_t result, const ItemHandle& caster, std::int32_t, std::int32_t)
{
    // The caster may be gone by the time of the report, hence "none" in place of its type.
    Item* item = caster.get();
    MagicWorld::callbacks.push_back(std::to_string(first) + " " + std::to_string(result) + " "
                                    + (Item::isLive(item) ? std::to_string(item->type()) : "none"));
}

} // namespace

StubSpell::StubSpell(int spell, Item* caster, Item* target, std::uint32_t castFlags, int castAnimation,
                     int endCallbackIndex)
    : Spell(spell, caster, target, castFlags, castAnimation, endCallbackIndex)
{
    procType = procTypeOf(spell);
    setName("StubSpell");
}

StubSpell::StubSpell(int spell)
{
    procType = procTypeOf(spell);
    setName("StubSpell");
}

void StubSpell::saveState(SpellSnapshotNode& node)
{
    // The base class saves first, while createdItem is still held.
    Spell::saveState(node);
    createdItem.release();
}

MagicWorld::MagicWorld() : world(baseTypes())
{
    initProcessTable();
    resetNpcTable();
    GlobalFlags::clear();
    wornArmourSets.fill(0);
    SpellClasses::clear();
    registerStubs(std::make_integer_sequence<int, 47>{});
    FrameCallbackTable::setAnimation(16, recordCallback);
    callbacks.clear();
    avatar = world.add(0, {0, 0, 0});
    creature = world.add(CreatureType, {200, 0, 0});
    plain = world.add(PlainType, {300, 0, 0});
    world.avatarItem = avatar;
    npcTable[0].mana = 100;
    npcTable[CreatureType].mana = 100;
}

MagicWorld::~MagicWorld()
{
    // Spells are killed while their classes and callback are still registered, as their ending may
    // use them.
    killAllProcesses();
    initProcessTable();
    SpellClasses::clear();
    FrameCallbackTable::setAnimation(16, nullptr);
    GlobalFlags::clear();
    resetNpcTable();
}

int MagicWorld::failures() const
{
    int count = 0;
    // nextProcess() takes no argument, so the walk's place is shared and the loop body must not
    // start another walk.
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        if (std::strcmp(p->getName(), "SpellFailure") == 0)
            ++count;
    return count;
}
