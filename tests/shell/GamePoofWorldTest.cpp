// The particle system's game world: hung node numbers for element instances, and the lights it
// hands to particles, which must outlive anything the light manager frees on its own.

#include "shell/GamePoofWorld.h"

#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "shell/GameLightHooks.h"
#include "tests/shell/OneItemLightFixture.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

TEST(GamePoofWorld, HungNodeNumbersNameOneInstanceBitOfEitherRange)
{
    const struct {
        std::uint32_t instance;
        int node;
    } cases[] = {
        {0x1, 1}, {0x2, 2}, {0x40000000, 31}, {0x80000001, 32}, {0x80000004, 34}, {0xC0000000, 62},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GamePoofWorld::nodeOfInstance(c.instance), c.node) << std::hex << c.instance;
        EXPECT_EQ(GamePoofWorld::instanceOfNode(c.node), c.instance) << c.node;
    }
    // A high instance is a positive node number: a negative one reads as a failed attachment.
    for (std::uint32_t notOneBit : {0u, 0x3u, 0x80000000u, 0x80000003u})
        EXPECT_EQ(GamePoofWorld::nodeOfInstance(notOneBit), 0) << std::hex << notOneBit;
    for (int outside : {-1, 0, 63})
        EXPECT_EQ(GamePoofWorld::instanceOfNode(outside), 0u) << outside;
}

class GamePoofWorldLights : public OneItemLightFixture {
protected:
    void TearDown() override
    {
        world.release();
        OneItemLightFixture::TearDown();
    }

    GamePoofWorld& world = GamePoofWorld::instance();
};

TEST_F(GamePoofWorldLights, ALightIsTheWorldsUntilRemovedWithOrWithoutAnItem)
{
    LightSource::Params params;
    params.radius = 300.0f;
    LightSource* riding = world.addLight(params, item());
    LightSource* free = world.addLight(params, nullptr);
    ASSERT_TRUE(riding && free);
    EXPECT_TRUE(manager.contains(riding) && manager.contains(free));
    EXPECT_FALSE(manager.ownsLight(riding));
    EXPECT_EQ(world.ownedLights(), 2u);
    // The manager drops a light whose item goes; the particle's pointer stays good until it lets go.
    manager.removeItemLight(ItemHandle(item()).getIndex(), false);
    EXPECT_FALSE(manager.contains(riding));
    riding->setRadius(10.0f);
    world.removeLight(riding);
    world.removeLight(free);
    EXPECT_EQ(world.ownedLights(), 0u);
    EXPECT_TRUE(manager.pointList().empty());
}

// While a book is open its still scene's manager is the current one: a particle's light that ends
// then leaves the world's manager it was handed to, which must not keep it once it is freed.
TEST_F(GamePoofWorldLights, ALightEndedWhileABookIsOpenLeavesTheWorldsManager)
{
    LightSource::Params params;
    params.radius = 300.0f;
    LightSource* riding = world.addLight(params, item());
    LightSource* free = world.addLight(params, nullptr);
    ASSERT_TRUE(manager.contains(riding) && manager.contains(free));
    WorldView view;
    view.enterStillScene();
    ASSERT_NE(::lightManager, &manager);
    world.removeLight(riding);
    world.removeLight(free);
    view.leaveStillScene();
    EXPECT_EQ(world.ownedLights(), 0u);
    EXPECT_FALSE(manager.contains(riding));
    EXPECT_FALSE(manager.contains(free));
    EXPECT_TRUE(manager.pointList().empty());
}

TEST_F(GamePoofWorldLights, ALightRestoredByALoadIsTakenOverWhenAParticleFindsIt)
{
    ItemHandle handle(item());
    LightSource::Params params;
    params.red = 241;
    params.radius = 500.0f;
    LightSource made(params);
    manager.addLight(&made, handle.getIndex(), false);
    std::vector<std::uint8_t> table;
    ItemHandleTable::save(table);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_TRUE(file && manager.save(file.get()));
    manager.removeAll();
    made.releaseItem();
    ASSERT_TRUE(ItemHandleTable::load(table));
    std::rewind(file.get());
    ASSERT_TRUE(manager.load(file.get()));
    ItemHandleTable::finishLoad();

    LightSource* found = world.findItemLight(item());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getBaseColour()[0], 241);
    EXPECT_EQ(found->getRadius(), 500.0f);
    EXPECT_TRUE(manager.contains(found));
    EXPECT_FALSE(manager.ownsLight(found)) << "the manager would free it when the item goes";
    EXPECT_EQ(manager.pointList().size(), 1u);
    // The item leaves: the manager drops the light without freeing it; the particle ends later.
    manager.removeItemLight(handle.getIndex(), false);
    found->setRadius(100.0f);
    world.removeLight(found);
    EXPECT_EQ(world.ownedLights(), 0u);
}

} // namespace
