// What a movement controller relies on of its MovementBody, run against the movement tests' body
// (TerrainBody, on the stand-in of tests/support) and the game's ItemMovementBody over a shown item
// with a model and a collision object. A case the stand-in cannot keep skips for it with the reason.

#include "core/Quaternion.h"
#include "core/WorldPoint.h"
#include "motion/movement/ItemMovementBody.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/motion/supports/SupportWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

namespace {

struct BodyStandIn {};
struct GameBody {};

class SideNames {
public:
    template <class Side>
    static std::string GetName(int)
    {
        return std::is_same_v<Side, GameBody> ? "Game" : "StandIn";
    }
};

// The body of a character standing at (1500, 1500, 0) on flat ground, its cylinder 12 wide and
// 100 tall; the game's stands for an item of its own, shown in the fast area.
template <class Side>
class MovementBodyContract : public SupportWorld {
protected:
    static constexpr bool standIn = std::is_same_v<Side, BodyStandIn>;
    static constexpr std::uint16_t Character = 200;

    void SetUp() override
    {
        // The database holds the shadow's type.
        typeCount = ItemMovementBody::ShadowType + 1;
        SupportWorld::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        if constexpr (standIn) {
            stand.start = Vector3(1500, 1500, 0);
            stand.radius = 12.0f;
            stand.height = 100.0f;
        } else {
            item = character(Character, 1500, 1500, 0, 12.0f, 100.0f);
            ASSERT_NE(item, nullptr);
            game = std::make_unique<ItemMovementBody>(item);
        }
    }

    MovementBody& body()
    {
        if constexpr (standIn)
            return stand;
        else
            return *game;
    }

    // The body's item goes from the world.
    void takeItemAway()
    {
        if constexpr (standIn)
            stand.present = false;
        else
            store().destroyItem(item, true);
    }

    Item* item = nullptr;
    movetest::TerrainBody stand;
    std::unique_ptr<ItemMovementBody> game;
};

using Sides = ::testing::Types<BodyStandIn, GameBody>;
TYPED_TEST_SUITE(MovementBodyContract, Sides, SideNames);

TYPED_TEST(MovementBodyContract, AnswersTheItemItWasMadeFor)
{
    if (this->standIn)
        GTEST_SKIP() << "the stand-in stands for no item record: its handle is empty";
    EXPECT_EQ(this->body().handle().get(), this->item);
    EXPECT_TRUE(this->body().inFastArea());
    EXPECT_TRUE(this->body().isSolid());
}

// The controller starts from the body's place, heading and cylinder, and leaves its moves, turns and
// scaled cylinder there: a controller bound to the body again starts where the last one left it.
TYPED_TEST(MovementBodyContract, AnswersThePlaceTheHeadingAndTheCylinderLastGiven)
{
    MovementBody& body = this->body();
    const Vector3 start = body.position();
    EXPECT_NEAR(start.x, 1500.0f, 1e-3f);
    EXPECT_NEAR(start.y, 1500.0f, 1e-3f);
    float radius = 0.0f, height = 0.0f;
    body.cylinder(radius, height);
    EXPECT_EQ(radius, 12.0f);
    EXPECT_EQ(height, 100.0f);

    const Vector3 to(1540.5f, 1490.25f, 3.5f);
    body.moveModel(to);
    EXPECT_NEAR((body.position() - to).length(), 0.0f, 1e-3f);
    if (Item* item = this->item) {
        const WorldPoint at = item->getWorldPosition();
        EXPECT_EQ(at.x, 1540);
        EXPECT_EQ(at.y, 1490);
        EXPECT_EQ(at.z, 3);
    }
    // A point that is no place leaves the model where it stood.
    body.moveModel(Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
    EXPECT_NEAR((body.position() - to).length(), 0.0f, 1e-3f);

    for (const float heading : {0.5f, -2.0f, 3.0f}) {
        body.setOrientation(Quaternion::fromAxisAngle(Vector3(0, 0, 1), heading));
        EXPECT_NEAR(std::remainder(body.heading() - heading, 6.2831853f), 0.0f, 1e-4f) << heading;
    }

    body.setCollisionCylinder(18.0f, 150.0f);
    body.cylinder(radius, height);
    EXPECT_EQ(radius, 18.0f);
    EXPECT_EQ(height, 150.0f);
}

// On open flat ground the floor under a point is the ground there, level, and no character.
TYPED_TEST(MovementBodyContract, FindsTheGroundAsTheFloorOnOpenGround)
{
    MovementBody& body = this->body();
    for (const Vector3& at : {Vector3(1500, 1500, 0), Vector3(1500, 1500, 1), Vector3(1500, 1500, 5), Vector3(1501, 1500, 0), Vector3(1530, 1500, 0), Vector3(1600, 1450, 0), Vector3(1600, 1450, 5)}) {
        float slope = -1.0f;
        Vector3 normal;
        std::uint32_t flags = 0xFFFF;
        const float floor = body.findFloor(at, slope, normal, flags);
        EXPECT_NEAR(floor, body.terrainHeight(at.x, at.y), 0.5f) << at.x << " " << at.y;
        EXPECT_NEAR(slope, 0.0f, 1e-3f);
        EXPECT_NEAR(normal.z, 1.0f, 1e-3f);
        EXPECT_EQ(flags & MovementBody::FloorIsNpc, 0u);
    }
    EXPECT_TRUE(body.hasCellAt(1500.0f, 1500.0f));
    const Vector3 inside(1500.0f, 1500.0f, 0.0f);
    EXPECT_NEAR((body.wrap(inside) - inside).length(), 0.0f, 1e-3f);
}

// A body whose item is gone is out of the world: not in the fast area, not solid.
TYPED_TEST(MovementBodyContract, IsOutOfTheWorldOnceItsItemIsGone)
{
    this->takeItemAway();
    EXPECT_FALSE(this->body().inFastArea());
    EXPECT_FALSE(this->body().inActiveCells());
    if (this->standIn)
        return;
    EXPECT_FALSE(this->body().isSolid());
    EXPECT_EQ(this->body().element(), nullptr);
}

// The shadow: made where asked, moved where placed with its strength, gone once destroyed. The
// empty handle (no shadow) is placed and destroyed without harm.
TYPED_TEST(MovementBodyContract, MakesMovesAndDestroysItsShadow)
{
    MovementBody& body = this->body();
    body.placeShadow(ItemHandle(), Vector3(1500, 1500, 0), 100);
    body.destroyShadow(ItemHandle());
    ItemHandle shadow = body.createShadow(Vector3(1500, 1500, 1), 1.5f);
    if (this->standIn) {
        EXPECT_EQ(shadow.get(), nullptr);
        GTEST_SKIP() << "the stand-in makes no shadow";
    }
    ASSERT_TRUE(Item::isLive(shadow.get()));
    EXPECT_EQ(shadow.get()->type(), ItemMovementBody::ShadowType);
    body.placeShadow(shadow, Vector3(1530.7f, 1512.2f, 2.9f), 120);
    const WorldPoint at = shadow.get()->getWorldPosition();
    EXPECT_EQ(at.x, 1530);
    EXPECT_EQ(at.y, 1512);
    EXPECT_EQ(at.z, 2);
    EXPECT_EQ(shadow.getProperty(ItemMovementBody::ShadowStrengthProperty), 120);
    body.destroyShadow(shadow);
    EXPECT_FALSE(Item::isLive(shadow.get()));
}

} // namespace
