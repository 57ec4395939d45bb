// The head limiter a looker gets: its settings, and how far and how fast it turns the "HEAD" node
// of the looker's model toward points around it.

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "core/Quaternion.h"
#include "core/RegistryManager.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/JointLimit.h"
#include "motion/animation/QOAnimCon.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/HeadTurning.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace headturntest {

constexpr float pi = std::numbers::pi_v<float>;
constexpr std::int32_t headBone = 12;

// A looker at the origin whose model is a root node with a "HEAD" node on it, both unturned: the
// head's frame is the world's, so the limiter's rest direction (+z) points straight up.
class HeadTurnTest : public ::testing::Test {
protected:
    HeadTurnTest()
    {
        initProcessTable();
        registry.loadText("12 HEAD\n");
        auto* root = new ElementInstance();
        root->nameId = 1;
        auto* head = new ElementInstance();
        head->nameId = headBone;
        head->parentNameId = 1;
        EXPECT_TRUE(model.addNode(root));
        EXPECT_TRUE(model.addNode(head));
        looker = world.add(300, {0, 0, 0});
        world.elements[looker] = &model;
        setProcessRegistrationEnabled(false);
        controller = createAnimController(model);
        setProcessRegistrationEnabled(true);
    }
    ~HeadTurnTest() override
    {
        killAllProcesses();
        initProcessTable();
    }

    JointLimit* limiter() { return controller->findBoneController(headBone); }
    // A point 100 units from the head, angle radians off straight up toward the unit direction
    // (x, y) of the ground plane.
    static Vector3 off(float angle, float x, float y)
    {
        return Vector3(x * std::sin(angle), y * std::sin(angle), std::cos(angle)) * 100.0f;
    }

    FakeUsecodeWorld world{std::vector<int>(400, 0)};
    RegistryManager registry;
    Element model;
    Item* looker = nullptr;
    QOAnimCon* controller = nullptr;
};

TEST_F(HeadTurnTest, TheLimiterHoldsTheHeadSettings)
{
    const Vector3 point(5, 6, 7);
    ASSERT_TRUE(headLookAt(looker, point));
    JointLimit* limit = limiter();
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->bone, headBone);
    EXPECT_EQ(limit->target, point);
    const struct {
        float low, high, rate;
    } axes[] = {{-pi / 2, pi / 2, pi / 6}, {-pi / 6, pi / 6, pi / 6}, {0.0f, 0.0f, pi}};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(limit->enables[n], 1);
        EXPECT_FLOAT_EQ(limit->minimum[n], axes[n].low);
        EXPECT_FLOAT_EQ(limit->maximum[n], axes[n].high);
        EXPECT_FLOAT_EQ(limit->rates[n], axes[n].rate);
    }
    EXPECT_FLOAT_EQ(limit->reach, pi / 2);
    const Matrix34 rest = Quaternion::fromEuler(pi / 2, 0.0f, pi / 2).toMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(limit->restFrame.m[r][c], rest.m[r][c], 1e-6f) << r << "," << c;

    // A changed rate holds until the head is aimed anew, which takes the standard rate back.
    setHeadTurnRate(looker, 2.0f);
    EXPECT_EQ(limit->rates[0], 2.0f);
    EXPECT_EQ(limit->rates[1], 2.0f);
    ASSERT_TRUE(headLookAt(looker, point * 2.0f));
    EXPECT_EQ(limiter(), limit) << "one limiter per head";
    EXPECT_EQ(controller->boneControllerCount(), 1);
    EXPECT_FLOAT_EQ(limit->rates[0], pi / 6);
    EXPECT_FLOAT_EQ(limit->rates[1], pi / 6);
    EXPECT_EQ(limit->target, point * 2.0f);
}

TEST_F(HeadTurnTest, TheHeadTurnsWithinItsLimitsAtItsRate)
{
    const float wide = 4 * pi / 9;   // 80 degrees off straight up
    const struct {
        const char* what;
        Vector3 point;
        float halfSecond[3];   // angles after 500 ms
        float settled[3];      // angles after 10 s
    } cases[] = {
        {"nodding forward turns the first angle fully", off(wide, 0, -1), {pi / 12, 0, 0}, {wide, 0, 0}},
        {"nodding back", off(wide, 0, 1), {-pi / 12, 0, 0}, {-wide, 0, 0}},
        {"tilting right stops at the second limit", off(wide, 1, 0), {0, pi / 12, 0}, {0, pi / 6, 0}},
        {"tilting left", off(wide, -1, 0), {0, -pi / 12, 0}, {0, -pi / 6, 0}},
        {"a point beyond the reach leaves the head at rest", off(5 * pi / 9, 0, -1), {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a head at rest (a new limiter starts from the head's pose).
        delete controller->removeBoneController(headBone);
        model.findNode(headBone, nullptr, 0)->setOrientation(Quaternion::identity);
        ASSERT_TRUE(headLookAt(looker, c.point));
        JointLimit* limit = limiter();
        for (int frame = 0; frame < 5; ++frame)
            controller->updateBoneControllers(100);
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR(limit->current[n], c.halfSecond[n], 1e-4f) << "angle " << n;
        for (int frame = 0; frame < 95; ++frame)
            controller->updateBoneControllers(100);
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR(limit->current[n], c.settled[n], 1e-4f) << "angle " << n;
    }

    // Off both ways at once: the third angle is held at 0.
    delete controller->removeBoneController(headBone);
    model.findNode(headBone, nullptr, 0)->setOrientation(Quaternion::identity);
    ASSERT_TRUE(headLookAt(looker, off(pi / 3, std::sqrt(0.5f), -std::sqrt(0.5f))));
    for (int frame = 0; frame < 100; ++frame)
        controller->updateBoneControllers(100);
    EXPECT_GT(limiter()->current[0], 0.1f);
    EXPECT_GT(limiter()->current[1], 0.1f);
    EXPECT_EQ(limiter()->current[2], 0.0f);
}

} // namespace headturntest
