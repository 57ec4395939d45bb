// What the dungeon monsters rely on of their world (the sweep of a thrown or spat body, a model
// node's position, the fast area's extent), run against the monster tests' stand-in and the
// game's own over shown bodies.

#include <memory>

#include <gtest/gtest.h>

#include "creatures/monsters/LightBearerCombatant.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "shell/GameMonsterWorld.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/ShownBodies.h"
#include "tests/support/StandInMonsterWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace monsterworldcontract {

constexpr std::int32_t Middle = contract::ShownBodies::Middle;
constexpr std::uint16_t Stone = 1200;
constexpr std::uint16_t Wall = 1201;
// The thrown block gets one node of this name beside its root, which is named 1, so HandNode + 1
// (31) names a node the model lacks.
constexpr int HandNode = 30;

// Swaps the monsters' global world for one side's hooks and puts the old ones back when it goes,
// so a case leaves nothing behind for the next.
struct MonsterWorldSubject {
    explicit MonsterWorldSubject(contract::Side on) : side(on)
    {
        // The copy must be taken before either install below overwrites the hooks, or the
        // destructor would put back the wrong ones.
        saved = MonsterWorld::get();
        if (side == contract::Side::StandIn)
            testsupport::StandInMonsterWorld::install();
        else
            installGameMonsterWorld();
        // Stays null when the block could not be shown; makeSubject turns that into a null
        // subject.
        thrown = world.block(Stone, Middle, Middle, 5.0f, HandNode);
    }
    ~MonsterWorldSubject() { MonsterWorld::get() = saved; }
    MonsterWorldSubject(const MonsterWorldSubject&) = delete;
    MonsterWorldSubject& operator=(const MonsterWorldSubject&) = delete;

    contract::Side side;
    MonsterWorld saved;
    // Members are set up before the constructor's body runs, so this holds the light hooks as they
    // were before installGameMonsterWorld can change them.
    contract::Kept<LightBearerLights> lights{LightBearerCombatant::lights};
    contract::ShownBodies world;
    Item* thrown = nullptr;
};

std::unique_ptr<MonsterWorldSubject> makeSubject(contract::Side side)
{
    auto subject = std::make_unique<MonsterWorldSubject>(side);
    return subject->thrown ? std::move(subject) : nullptr;
}

Vector3 at(std::int32_t x, std::int32_t y, float z = 0.0f)
{
    return Vector3(static_cast<float>(x), static_cast<float>(y), z);
}

void aSweepThatMeetsNothingReachesItsEnd(MonsterWorldSubject& s)
{
    // The thrown body itself stands at the start of this path, so on the game's side a clean run
    // also shows that the sweep does not meet the item it moves.
    const MonsterSweep met = MonsterWorld::get().sweep(ItemHandle(s.thrown), at(Middle, Middle), at(Middle, Middle + 300));
    EXPECT_FALSE(met.hit);
    EXPECT_EQ(met.reached, at(Middle, Middle + 300));
    EXPECT_EQ(met.item, nullptr);
}

void aSweepStopsShortOfTheItemItMeets(MonsterWorldSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in cannot: it answers what its test queued, not what stands in the way";
    // With a half-width of 40 the wall spans y 8864 to 8944, across a path that runs from 8704 to
    // 9004.
    Item* wall = s.world.block(Wall, Middle, Middle + 200, 40.0f);
    ASSERT_NE(wall, nullptr);
    const MonsterSweep met = MonsterWorld::get().sweep(ItemHandle(s.thrown), at(Middle, Middle), at(Middle, Middle + 300));
    EXPECT_TRUE(met.hit);
    EXPECT_EQ(met.item, wall);
    // The near face lies at 8704 + 200 - 40 = 8864. The body must stop before it, yet have moved
    // on from 8704; the exact gap is left open.
    EXPECT_LT(met.reached.y, static_cast<float>(Middle + 200 - 40));
    EXPECT_GT(met.reached.y, static_cast<float>(Middle));
}

void aNodesPositionIsWhereTheModelHoldsItAndOnlyWhenItHasIt(MonsterWorldSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in cannot: its bodies have no models: any node lies 100 units above the item";
    Vector3 node;
    ASSERT_TRUE(MonsterWorld::get().nodePosition(s.thrown, HandNode, node));
    // The item stands on the ground at z 0 and block() sets the node 10 units above it, hence
    // (8704, 8704, 10).
    EXPECT_EQ(node, at(Middle, Middle, 10.0f));
    EXPECT_FALSE(MonsterWorld::get().nodePosition(s.thrown, HandNode + 1, node)) << "a node the model lacks";
}

void onlyPointsOfTheFastAreaAreInIt(MonsterWorldSubject& s)
{
    if (s.side == contract::Side::StandIn)
        GTEST_SKIP() << "the stand-in cannot: it has no fast area: every point counts as in it";
    EXPECT_TRUE(MonsterWorld::get().inFastArea(at(Middle, Middle)));
    EXPECT_FALSE(MonsterWorld::get().inFastArea(at(Middle + 40000, Middle)));
}

const contract::Promise<MonsterWorldSubject> promises[] = {
    {"ASweepThatMeetsNothingReachesItsEnd", &aSweepThatMeetsNothingReachesItsEnd},
    {"ASweepStopsShortOfTheItemItMeets", &aSweepStopsShortOfTheItemItMeets},
    {"ANodesPositionIsWhereTheModelHoldsItAndOnlyWhenItHasIt", &aNodesPositionIsWhereTheModelHoldsItAndOnlyWhenItHasIt},
    {"OnlyPointsOfTheFastAreaAreInIt", &onlyPointsOfTheFastAreaAreInIt},
};

} // namespace monsterworldcontract

namespace monsterworldcontract {
CONTRACT_CASES(MonsterWorldContract, MonsterWorldSubject, promises, makeSubject);
} // namespace monsterworldcontract
