// The game's usecode world under the area routines, over a fast area with shown items: the sphere
// search of area damage and the weight an explosion divides its push by.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/GameState.h"
#include "shell/GameUsecodeWorld.h"
#include "tests/world/FastAreaTestFixture.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeTables.h"
#include "world/ItemHandle.h"
#include "world/PhysicsBodySink.h"
#include "world/UsecodeArgs.h"

namespace gameusecodeareatest {

using fastareatest::FastAreaTest;

std::multiset<const Item*> damaged;
void recordDamage(UsecodeArgs* args)
{
    damaged.insert(args->item.get());
}

std::map<const Item*, Vector3> launched;
bool recordVelocity(Item* item, const Vector3& linear, const Vector3&)
{
    launched[item] = linear;
    return true;
}

class GameUsecodeAreaTest : public FastAreaTest {
protected:
    void SetUp() override
    {
        FastAreaTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        previousPhysics = PhysicsBodySink::hooks();
        PhysicsBodySink::Hooks hooks;
        hooks.setVelocity = recordVelocity;
        PhysicsBodySink::install(hooks);
        setUsecodeWorld(&GameUsecodeWorld::instance());
        previousMode = ::gameMode;
        ::gameMode = 1; // events reach their handlers while playing
        damaged.clear();
        launched.clear();
    }
    void TearDown() override
    {
        ::gameMode = previousMode;
        setUsecodeWorld(nullptr);
        PhysicsBodySink::install(previousPhysics);
        FastAreaTest::TearDown();
    }

    PhysicsBodySink::Hooks previousPhysics;
    int previousMode = 0;
};

// Area damage reaches the shown items whose model comes within the radius: a large model whose
// centre lies outside, not an item that is not shown however near.
TEST_F(GameUsecodeAreaTest, AreaDamageReachesShownModelsWithinTheRadius)
{
    Item* near = place(FirstMap, PlainA, 5050, 5000);
    Item* hidden = place(FirstMap, PlainA, 4950, 5000);
    Item* large = place(FirstMap, PlainA, 6000, 5000);
    Item* far = place(FirstMap, PlainA, 5600, 5000);
    lookAt(5000.0f, 5000.0f, true);
    for (Item* item : {near, hidden, large, far})
        ASSERT_TRUE(item->flags() & Item::flagShown);
    giveBall(near, 10.0f);
    giveBall(hidden, 10.0f);
    giveBall(large, 900.0f); // reaches to x 5100
    giveBall(far, 10.0f);
    store(FirstMap).removeFromFastArea(hidden, false);
    ASSERT_FALSE(hidden->flags() & Item::flagShown);

    const UsecodeHandlerRow rows[] = {{PlainA, usecodeEvent::Damage, 0, recordDamage}, {0, 0, 0, nullptr}};
    const std::span<const UsecodeHandlerRow> tables[] = {rows};
    const std::vector<UsecodeHandler> handlers = buildUsecodeTablesFrom(tables);
    EXPECT_TRUE(applyAreaDamage(200, 10, Vector3(5000.0f, 5000.0f, 0.0f), 1, ItemHandle(), 1));
    EXPECT_EQ(damaged, (std::multiset<const Item*>{near, large}));
}

// The blast's push is divided by the item's weight with its contents' (one unit each here).
TEST_F(GameUsecodeAreaTest, ExplosionPushDividesByTheWeightWithContents)
{
    const struct {
        std::int32_t x;
        int contents;
    } cases[] = {{5200, 0}, {4800, 2}, {5150, 5}};
    std::vector<Item*> crates;
    for (const auto& c : cases) {
        Item* crate = place(FirstMap, PlainA, c.x, 5000);
        ASSERT_NE(crate, nullptr);
        for (int n = 0; n < c.contents; ++n)
            ASSERT_NE(store(FirstMap).addToContainer(crate, place(FirstMap, PlainB, c.x, 5000), nullptr, false),
                      nullptr);
        crates.push_back(crate);
    }
    lookAt(5000.0f, 5000.0f, true);

    constexpr float strength = 100.0f; // reach 400
    applyExplosion(0, WorldPoint(5000, 5000, 0), strength);
    for (std::size_t n = 0; n < crates.size(); ++n) {
        const float dx = static_cast<float>(cases[n].x - 5000);
        const float push = 1000.0f * (4.0f * strength - std::fabs(dx)) / static_cast<float>(1 + cases[n].contents);
        ASSERT_TRUE(launched.count(crates[n])) << n;
        const Vector3 velocity = launched[crates[n]];
        EXPECT_NEAR(velocity.x, (dx > 0 ? push : -push), 0.5f) << n;
        EXPECT_NEAR(velocity.z, 2.0f * push, 0.5f) << n;
    }
}

} // namespace gameusecodeareatest
