// The particle world's promises, kept by the game's world and by the null world the tests' worlds
// derive from. Both run over one shown item of the handle table and the game's light manager, with
// no game object: no map, view, physics, sound archives or registry. The null world makes no
// lights: the case on those runs on the game's world only, and tests that rely on them take a
// world of their own that keeps them.

#include "effects/PoofWorld.h"
#include "scene/LightManager.h"
#include "shell/GamePoofWorld.h"
#include "tests/shell/OneItemLightFixture.h"
#include "tests/support/NullPoofWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

enum class PoofWorldKind { Game, Null };

std::string kindName(const ::testing::TestParamInfo<PoofWorldKind>& info)
{
    return info.param == PoofWorldKind::Game ? "GamePoofWorld" : "NullPoofWorld";
}

class PoofWorldContract : public OneItemLightFixture, public ::testing::WithParamInterface<PoofWorldKind> {
protected:
    void SetUp() override
    {
        OneItemLightFixture::SetUp();
        item()->setType(3000); // no NPC
    }
    void TearDown() override
    {
        GamePoofWorld::instance().release();
        OneItemLightFixture::TearDown();
    }
    PoofWorld& world() { return GetParam() == PoofWorldKind::Game ? static_cast<PoofWorld&>(GamePoofWorld::instance()) : null; }
    bool makesLights() const { return GetParam() == PoofWorldKind::Game; }

    NullPoofWorld null;
};

// Without a map, physics, models, archives or registry every question finds nothing there.
TEST_P(PoofWorldContract, WithoutAGameNothingIsThere)
{
    PoofWorld& w = world();
    Item* it = item();
    EXPECT_EQ(w.groundHeight(100, 200), 0);
    EXPECT_EQ(w.waterHeight(100, 200), 0);
    const Vector3 to(10.0f, 20.0f, 30.0f);
    const Vector3 reached = w.traceMovement(Vector3(), to);
    EXPECT_TRUE(reached.x == to.x && reached.y == to.y && reached.z == to.z) << "a trace meets nothing";
    EXPECT_FALSE(w.modelPosition(it));
    EXPECT_FALSE(w.modelHeight(it));
    EXPECT_FALSE(w.modelRadius(it));
    EXPECT_FALSE(w.nodePosition(it, 1));
    EXPECT_FALSE(w.colourFactors(it));
    EXPECT_FALSE(w.meshAttachPoint(it, 0, 0));
    EXPECT_FALSE(w.hardpoint(it, 0));
    EXPECT_LT(w.hangModel(it, 1, 1, 0, Vector3(1.0f, 1.0f, 1.0f), -1), 0) << "nothing to hang on";
    EXPECT_FALSE(w.hungNodeExists(it, 1));
    EXPECT_FALSE(w.hungNodePosition(it, 1));
    EXPECT_FALSE(w.npcYaw(it)) << "an item that is no NPC has no yaw";
    EXPECT_EQ(w.soundTemplate("No Such Template"), PoofWorld::UnknownSound);
    std::uint8_t category = 7;
    EXPECT_FALSE(w.soundCategory("No Such Category", category));
    EXPECT_EQ(w.registryNumber("HEAD"), 0) << "no registry, no number";
    EXPECT_EQ(w.overlay(0), nullptr) << "no view, no overlay";
}

// A light made on an item is found on that item and the manager lights with it; removed, it
// leaves the manager; an item without a light finds none.
TEST_P(PoofWorldContract, ALightIsFoundOnItsItemUntilRemoved)
{
    if (!makesLights())
        GTEST_SKIP() << "the null world makes no lights";
    PoofWorld& w = world();
    EXPECT_EQ(w.findItemLight(item()), nullptr);
    LightSource::Params params;
    params.red = 200;
    params.radius = 300.0f;
    LightSource* light = w.addLight(params, item());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(w.findItemLight(item()), light);
    EXPECT_TRUE(manager.contains(light));
    LightSource* free = w.addLight(params, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(manager.contains(free)) << "a light without an item lights the world too";
    w.removeLight(light);
    w.removeLight(free);
    EXPECT_FALSE(manager.contains(light));
    EXPECT_FALSE(manager.contains(free));
    EXPECT_EQ(w.findItemLight(item()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Worlds, PoofWorldContract, ::testing::Values(PoofWorldKind::Game, PoofWorldKind::Null),
                         kindName);

} // namespace
