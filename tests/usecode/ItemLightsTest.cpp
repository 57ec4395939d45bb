// Item lights made by usecode on entering the fast area: lights configured by item properties,
// coloured lamps, tree shadows and floating lanterns, their replacement and removal, and a lamp lighting the vertices
// of a model beside it.

#include "usecode/ItemLightHandlers.h"
#include "usecode/ItemLights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "FakeUsecodeWorld.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "tests/support/LightHooksContract.h"
#include "tests/support/TriangleElement.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"

namespace {

constexpr int lampPost = 2091;      // under the configured light 1510
constexpr int unlistedLamp = 4998;  // under the coloured lamp 4912 without a row of its own
constexpr int shadedTree = 2009;    // a listed tree under 520
constexpr int otherTree = 2093;     // under 520 without a row

// Turns the tree shadow setting, which the handlers ask the world for, into a plain member that a
// test can switch between two events.
class LightWorld : public FakeUsecodeWorld {
public:
    using FakeUsecodeWorld::FakeUsecodeWorld;
    bool treeShadows() const override { return shadows; }
    bool shadows = true;
};

std::vector<int> baseTypes()
{
    // Types index this table directly, so its size must stay above the highest type used, 4998.
    // Each type starts as its own base; the entries below then put test types under the base whose
    // handler they are to run.
    std::vector<int> bases(5000);
    std::iota(bases.begin(), bases.end(), 0);
    bases[lampPost] = 1510;
    bases[unlistedLamp] = 4912;
    bases[shadedTree] = 520;
    bases[otherTree] = 520;
    // The coloured floating lanterns under the lantern 1015.
    for (int lantern : {1016, 1017, 1018, 3632, 3633, 3634, 3635})
        bases[static_cast<std::size_t>(lantern)] = 1015;
    return bases;
}

class ItemLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world_ = std::make_unique<LightWorld>(baseTypes());
        handlers_ = buildUsecodeTables();
        // A new manager makes itself the current one, so the lights made from here on go to it.
        manager_ = FakeUsecodeWorld::makeLightManager();
    }

    // The order matters: clear() takes the lights out of the manager that holds them, so that
    // manager must still exist, and the world goes last because the manager's hooks ask it about
    // items.
    void TearDown() override
    {
        ItemLights::clear();
        manager_.reset();
        world_.reset();
    }

    // Sends the FastArea event with 1, which means entering; 0 means leaving. A test that needs
    // properties or a rotation adds the item itself and sets them first, because the handler makes
    // the light during this event.
    Item* enter(int type, WorldPoint at, std::uint32_t flags = Item::flagShown)
    {
        Item* item = world_->add(type, at, flags);
        sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 1, 0);
        return item;
    }

    // Counts what the manager holds, apart from ItemLights' own list, so a light gone from one but
    // left in the other shows up.
    std::size_t managedLights() const { return manager_->pointList().size() + manager_->ambientList().size(); }

    std::unique_ptr<LightWorld> world_;
    std::vector<UsecodeHandler> handlers_;
    std::unique_ptr<LightManager> manager_;
};

// The tests' world answers the light manager about its items as the game's does.
TEST_F(ItemLightsTest, TheWorldsLightHooksKeepTheGamesPromises)
{
    Item* lamp = world_->add(lampPost, {100, 200, 30});
    // Moved and turned away from where it was added, so a hook that answered with the first
    // position or without the rotation would fail.
    ASSERT_TRUE(world_->place(lamp, {120, 240, 30}, Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), 1.0f), false));
    testsupport::expectLightHooksKeepTheirPromises(manager_->itemHooks(), lamp,
                                                   Vector3::fromPosition(world_->position(lamp)),
                                                   world_->orientation(lamp));
}

TEST_F(ItemLightsTest, ConfiguredLightsTakeTheItemsProperties)
{
    // Property 33 is the colour as 0xRRGGBB, with 0 read as white. Property 34 has the radius in
    // its low bits, 0 giving 400, and switches from bit 21 up. Property 35 packs the flicker: 25
    // in the low byte is a rate of 2.5, 40 from bit 8 a depth of 0.4, and 3 from bit 15 the mode.
    const struct {
        const char* name;
        std::int32_t colour, shape, flicker;
        std::uint32_t itemFlags;
        int red, green, blue;
        float radius, falloff;
        std::uint32_t lightFlags;
        float rate, depth;
        int mode;
    } cases[] = {
        {"all 0: white", 0, 0, 0, 0, 255, 255, 255, 400.0f, 0.0f, LightSource::Static, 0.0f, 0.0f, 0},
        {"negative highlight", 0x102030, 250 | 0x200000 | 0x400000, 0, 0, 0x10, 0x20, 0x30, 250.0f, 1.0f,
         LightSource::Negative | LightSource::Highlight | LightSource::Static, 0.0f, 0.0f, 0},
        {"flickering", 0xFF8000, 300 | 0x800000, 25 | (40 << 8) | (3 << 15), 0, 255, 128, 0, 300.0f, 0.0f,
         LightSource::Animated, 2.5f, 0.4f, 3},
        {"lit item: scaled reach", 0x0000FF, 4095, 0, 0x4000, 0, 0, 255, 4095.0f, 0.0f,
         LightSource::Static | LightSource::ScaledReach, 0.0f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Item* item = world_->add(lampPost, WorldPoint(1000, 2000, 300), Item::flagShown | c.itemFlags);
        world_->setProperty(item, 33, c.colour);
        world_->setProperty(item, 34, c.shape);
        world_->setProperty(item, 35, c.flicker);
        sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 1, 0);
        LightSource* light = ItemLights::find(item);
        ASSERT_NE(light, nullptr);
        // The manager files the light under the item's handle index, and both ways of looking must
        // lead to the same object.
        EXPECT_EQ(manager_->findItemLight(ItemHandle(item).getIndex(), -1, -1, -1), light);
        EXPECT_EQ(light->getBaseColour()[0], c.red);
        EXPECT_EQ(light->getBaseColour()[1], c.green);
        EXPECT_EQ(light->getBaseColour()[2], c.blue);
        EXPECT_FLOAT_EQ(light->getRadius(), c.radius);
        EXPECT_FLOAT_EQ(light->getFalloff(), c.falloff);
        EXPECT_EQ(light->flags, c.lightFlags | LightSource::ItemAttached);
        EXPECT_FLOAT_EQ(light->getFlickerRate(), c.rate);
        EXPECT_FLOAT_EQ(light->getFlickerDepth(), c.depth);
        EXPECT_EQ(light->getFlickerMode(), c.mode);
        EXPECT_EQ(light->getPosition(), Vector3(1000, 2000, 300));
        // 256 is the level a finished fade-out leaves, so the item itself is invisible while its
        // light shines.
        EXPECT_EQ(world_->getProperty(item, 32), 256);

        // Leaving removes the light in each round, so no case adds to the count of the next.
        sendUsecodeEvent(item, usecodeEvent::FastArea, nullptr, 0, 0);
        EXPECT_EQ(ItemLights::find(item), nullptr);
        EXPECT_EQ(managedLights(), 0u);
    }
}

TEST_F(ItemLightsTest, LampsAndTreeShadowsByTypeAndOneLightPerItem)
{
    Item* lamp = enter(4123, WorldPoint(0, 0, 0));
    sendUsecodeEvent(lamp, usecodeEvent::FastArea, nullptr, 1, 0);
    ASSERT_EQ(managedLights(), 1u) << "entering again replaces the light";
    const LightSource* green = ItemLights::find(lamp);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->getBaseColour()[1], 255);
    EXPECT_FLOAT_EQ(green->getRadius(), 600.0f);
    EXPECT_FLOAT_EQ(green->getFalloff(), 0.5f);

    enter(unlistedLamp, WorldPoint(500, 0, 0));
    EXPECT_EQ(managedLights(), 1u) << "a type without a row of its own has no light";

    Item* tree = world_->add(shadedTree, WorldPoint(2000, 0, 100));
    // Turned before the event, so the light is made for a tree that already stands at an angle.
    world_->state(tree).orientation = Quaternion::fromAxisAngle(Vector3(0, 0, 1), static_cast<float>(M_PI / 2));
    sendUsecodeEvent(tree, usecodeEvent::FastArea, nullptr, 1, 0);
    const LightSource* shadow = ItemLights::find(tree);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getBaseColour()[0], 140);
    EXPECT_EQ(shadow->flags, 0x1Au | LightSource::ItemAttached);
    EXPECT_NEAR(shadow->getOffset().x, -150.0f, 1e-3f) << "the offset turns with the tree";
    EXPECT_NEAR(shadow->getOffset().y, 0.0f, 1e-3f);
    // After the quarter turn the offset's 150 units lie along -x, so x is 2000 - 150 = 1850; the
    // height is 100 + 250 = 350.
    EXPECT_NEAR(shadow->getPosition().x, 1850.0f, 1e-3f);
    EXPECT_NEAR(shadow->getPosition().z, 350.0f, 1e-3f);
    // Unlike a coloured lamp, a tree without a row of its own still gets a shadow, here with
    // radius 600.
    EXPECT_FLOAT_EQ(ItemLights::find(enter(otherTree, WorldPoint(3000, 0, 0)))->getRadius(), 600.0f);

    // The setting is asked for at each event, so switching it off does not touch the shadow that
    // the first tree already has.
    world_->shadows = false;
    Item* unshaded = enter(shadedTree, WorldPoint(4000, 0, 0));
    EXPECT_EQ(ItemLights::find(unshaded), nullptr);
    sendUsecodeEvent(tree, usecodeEvent::FastArea, nullptr, 0, 0);
    EXPECT_NE(ItemLights::find(tree), nullptr) << "with the setting off, leaving removes nothing";

    // A light the manager dropped by itself is freed by the next call here.
    manager_->removeAll();
    EXPECT_EQ(ItemLights::count(), 0u);
}

// While another manager is current (the still scene's), the item lights stay with the manager that
// took them: the calls here neither free a light that manager still draws nor leave it a freed one.
TEST_F(ItemLightsTest, LightsStayWithTheirManagerWhileAnotherIsCurrent)
{
    const Vector3 lampAt(100, 150, 30);
    Item* lamp = enter(lampPost, WorldPoint(100, 150, 30));
    LightSource* light = ItemLights::find(lamp);
    ASSERT_NE(light, nullptr);
    float colour[3], highlight[3];
    // The brightness at the lamp is taken now, to be compared once the other manager has come and
    // gone.
    manager_->computeLightAt(lampAt, 0.0f, colour, highlight);
    const float lit = colour[0];

    auto other = FakeUsecodeWorld::makeLightManager(); // current from here
    EXPECT_EQ(ItemLights::find(lamp), light) << "the lamp's own manager still holds its light";
    // The lantern's light goes to the manager that is current at this moment, while the lamp's
    // stays with the first.
    Item* lantern = enter(1015, WorldPoint(5000, 0, 100));
    ASSERT_NE(ItemLights::find(lantern), nullptr);
    EXPECT_TRUE(other->contains(ItemLights::find(lantern)));
    other.reset();
    // The current manager is a global, which the test points back at the first one by hand.
    lightManager = manager_.get();
    EXPECT_EQ(ItemLights::find(lantern), nullptr) << "a light outlives its destroyed manager only until here";
    manager_->computeLightAt(lampAt, 0.0f, colour, highlight);
    EXPECT_FLOAT_EQ(colour[0], lit);

    {
        // The new manager becomes current, so clear() runs while the current manager holds none of
        // the item lights.
        LightManager stillScene;
        ItemLights::clear();
    }
    lightManager = manager_.get();
    EXPECT_EQ(managedLights(), 0u) << "clearing takes each light out of the manager that holds it";
    // No value is checked here: the call goes through the manager's lights and would read freed
    // memory if clear() had left one in it.
    manager_->computeLightAt(lampAt, 0.0f, colour, highlight);
}

TEST_F(ItemLightsTest, TheLampPostLightsTheVerticesBesideIt)
{
    const Vector3 lampAt(100, 150, 30);
    enter(lampPost, WorldPoint(100, 150, 30));
    // A wall facing +y.
    auto element = testsupport::triangleElement(Vector3(0, 0, 0), Vector3(600, 0, 0), Vector3(0, 0, 100));
    // The lamp must have entered by now, because this call writes the corner colours from the
    // lights the manager holds.
    manager_->lightElement(*element);

    // White, radius 400, falloff 0: w = min(V · cos, 1) with V = 1.5 (R - dist) / (R - 50) (squared
    // up to 5.5 above 1.5); each channel = 255 w + the ambient colour, clamped and truncated.
    const Vector3 corners[3] = {Vector3(0, 0, 0), Vector3(600, 0, 0), Vector3(0, 0, 100)};
    const float radius = 400.0f;
    // The lamp stands 150 in front of the wall, so the cosine is 150 / dist. Corner 0: dist 182.8,
    // v = 1.5 · 217.2 / 350 = 0.93, cosine 0.82, w about 0.76, which adds some 195 to the ambient
    // colour. Corner 1 is 523 away, beyond the radius.
    for (int c = 0; c < 3; ++c) {
        const Vector3 toLight = lampAt - corners[c];
        const float dist = toLight.length();
        float w = 0.0f;
        if (dist <= radius) {
            const float cosine = toLight.y / dist;
            float v = std::max(1.5f * (radius - dist) / (radius - 50.0f), 0.0f);
            // v passes 1.5 at distances under 50; none of the three corners is that near, so the
            // squaring does not come into play here.
            if (v > 1.5f)
                v = std::min(v * v, 5.5f);
            w = std::min(v * cosine, 1.0f);
        }
        const MeshCorner& corner = element->root()->mesh()->getTriangles()[0].corners[c];
        for (int k = 0; k < 3; ++k) {
            const int expected = static_cast<int>(std::clamp(255.0f * w + static_cast<float>(manager_->ambientColour[k]), 0.0f, 255.0f));
            EXPECT_EQ(corner.colour[k], expected) << "corner " << c << " channel " << k;
        }
    }
    EXPECT_EQ(element->root()->mesh()->getTriangles()[0].corners[1].colour[0], manager_->ambientColour[0])
        << "the far corner lies out of reach";
    // A bound apart from the formula, so the test cannot pass with a wall that got no light and an
    // expected value wrong in the same way.
    EXPECT_GT(element->root()->mesh()->getTriangles()[0].corners[0].colour[0], 100);
}

} // namespace

namespace {

TEST_F(ItemLightsTest, FloatingLanternsGlowInTheirTypesColours)
{
    const struct {
        int type;
        int red, green, blue;
    } cases[] = {{1015, 255, 255, 32}, {3635, 255, 32, 32}, {1017, 32, 255, 64}, {3634, 255, 32, 255}};
    int x = 0;
    // The four types share the base 1015 and so one handler, which picks the colour by the item's
    // own type.
    for (const auto& c : cases) {
        Item* lantern = enter(c.type, WorldPoint(x += 500, 0, 100));
        const LightSource* light = ItemLights::find(lantern);
        ASSERT_NE(light, nullptr) << c.type;
        EXPECT_EQ(light->getBaseColour()[0], c.red) << c.type;
        EXPECT_EQ(light->getBaseColour()[1], c.green) << c.type;
        EXPECT_EQ(light->getBaseColour()[2], c.blue) << c.type;
        EXPECT_FLOAT_EQ(light->getRadius(), 400.0f);
        sendUsecodeEvent(lantern, usecodeEvent::FastArea, nullptr, 0, 0);
        EXPECT_EQ(ItemLights::find(lantern), nullptr) << "leaving puts the light out";
    }
    EXPECT_EQ(managedLights(), 0u);
}

} // namespace
