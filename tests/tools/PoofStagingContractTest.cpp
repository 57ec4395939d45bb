// What the particle system relies on of its PoofWorld about a character standing in the world,
// checked on the particle tests' world (set up as those tests set up a caster) and on the game's
// world in the contract's game, with the player character: the ground lies under its feet, its
// head node is on its model between its feet and its height, and a fall traced down through the
// ground stops on it (where effects land their pieces).

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "core/RegistryManager.h"
#include "core/WorldPoint.h"
#include "effects/PoofWorld.h"
#include "shell/GameApp.h"
#include "shell/GamePoofWorld.h"
#include "tests/effects/PoofTestWorld.h"
#include "tests/support/Contract.h"
#include "tests/tools/ContractGame.h"
#include "world/Item.h"

namespace poofstagingcontract {

// How far a character's feet and its model's base may lie from the ground under it (world units).
constexpr float FootTolerance = 8.0f;

struct PoofStage {
    virtual ~PoofStage() = default;
    PoofWorld* w = nullptr;
    Item* character = nullptr;
    std::int32_t head = 0;  // the registry number of the character's head node
};

// The particle tests' world with a caster as they make it, its model standing where it stands.
struct TestWorldStage : PoofStage {
    TestWorldStage()
    {
        world.registry["HEAD"] = HeadNumber;
        w = &world;
        character = world.makeCaster();
        world.models[character] = world.positions[character];
        world.bones[{character, HeadNumber}] = world.positions[character] + Vector3(0.0f, 0.0f, 85.0f);
        head = world.registryNumber("HEAD");
    }
    static constexpr std::int32_t HeadNumber = 9;
    PoofTestWorld world;
};

struct GameStage : PoofStage {
    GameStage()
    {
        w = &PoofWorld::get();
        character = gameApp ? gameApp->getAvatar() : nullptr;
        head = w->registryNumber("HEAD");
    }
};

// Where the world says the character stands.
Vector3 standsAt(PoofStage& s)
{
    return Vector3::fromPosition(s.w->itemPosition(s.character));
}

void theGroundIsUnderAStandingCharacter(PoofStage& s)
{
    const WorldPoint at = s.w->itemPosition(s.character);
    EXPECT_NEAR(static_cast<float>(s.w->groundHeight(at.x, at.y)), static_cast<float>(at.z), FootTolerance);
}

void theHeadIsOnTheModelBetweenItsFeetAndItsHeight(PoofStage& s)
{
    ASSERT_NE(s.head, 0) << "HEAD is not registered";
    const std::optional<Vector3> model = s.w->modelPosition(s.character);
    const std::optional<float> height = s.w->modelHeight(s.character);
    const std::optional<Vector3> head = s.w->nodePosition(s.character, s.head);
    ASSERT_TRUE(model && height && head) << "a shown character has a model, a height and a head";
    const Vector3 feet = standsAt(s);
    EXPECT_NEAR(model->x, feet.x, 1.0f);
    EXPECT_NEAR(model->y, feet.y, 1.0f);
    EXPECT_NEAR(model->z, feet.z, FootTolerance);
    EXPECT_GT(*height, 0.0f);
    EXPECT_GT(head->z, model->z + *height / 2) << "the head is in the upper half";
    EXPECT_LE(head->z, model->z + *height + FootTolerance);
    EXPECT_LT(std::hypot(head->x - model->x, head->y - model->y), *height / 2) << "the head is over the feet";
}

void aFallTracedThroughTheGroundStopsOnIt(PoofStage& s)
{
    // Beside the character, clear of its own body.
    const Vector3 beside = standsAt(s) + Vector3(96.0f, 0.0f, 0.0f);
    const float ground =
        static_cast<float>(s.w->groundHeight(static_cast<std::int32_t>(beside.x), static_cast<std::int32_t>(beside.y)));
    const Vector3 from(beside.x, beside.y, ground + 300.0f);
    const Vector3 to(beside.x, beside.y, ground - 300.0f);
    const Vector3 stop = s.w->traceMovement(from, to);
    EXPECT_NEAR(stop.x, beside.x, 1.0f);
    EXPECT_NEAR(stop.y, beside.y, 1.0f);
    EXPECT_GE(stop.z, ground - FootTolerance) << "the fall went through the ground";
    EXPECT_LE(stop.z, from.z);
}

const contract::Promise<PoofStage> promises[] = {
    {"TheGroundIsUnderAStandingCharacter", theGroundIsUnderAStandingCharacter},
    {"TheHeadIsOnTheModelBetweenItsFeetAndItsHeight", theHeadIsOnTheModelBetweenItsFeetAndItsHeight},
    {"AFallTracedThroughTheGroundStopsOnIt", aFallTracedThroughTheGroundStopsOnIt},
};

class PoofStagingContract : public ::testing::TestWithParam<contract::Case<PoofStage>> {};

TEST_P(PoofStagingContract, Holds)
{
    contract::runCase(GetParam(), [](contract::Side side, const contract::Promise<PoofStage>::Check& check) {
        if (side == contract::Side::StandIn) {
            TestWorldStage stage;
            check(stage);
            return;
        }
        testsupport::runContractGame([&] {
            ASSERT_NE(dynamic_cast<GamePoofWorld*>(&PoofWorld::get()), nullptr)
                << "the game installed another particle world";
            GameStage stage;
            ASSERT_NE(stage.character, nullptr);
            check(stage);
        });
    });
}

INSTANTIATE_TEST_SUITE_P(Promises, PoofStagingContract, ::testing::ValuesIn(contract::cases(promises)),
                         contract::CaseName());

} // namespace poofstagingcontract
