// Joint limits: a head turning toward a target within its limits and rates, and letting go.

#include "motion/animation/JointLimit.h"
#include "tests/motion/animation/AnimFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace animjointtest {

using namespace animtest;

constexpr float pi = std::numbers::pi_v<float>;

class AnimJoint : public AnimTest {
protected:
    // The head sits at (0, 0, 90) facing +y; it turns about z within +-limit.
    std::unique_ptr<JointLimit> headLimit(float limit, float rate = pi)
    {
        auto joint = std::make_unique<JointLimit>();
        joint->setBone(Head);
        joint->setAxisEnables(1, 1, 1);
        joint->setFirstLimits(-limit, limit);
        joint->setSecondLimits(-limit, limit);
        joint->setThirdLimits(-limit, limit);
        joint->setYawRate(rate);
        joint->setPitchRate(rate);
        joint->setRollRate(rate);
        joint->setReach(pi / 2);
        return joint;
    }

    Vector3 headForward() const
    {
        Vector3 forward = skeleton.world(head) * Vector3::unitY - skeleton.world(head) * Vector3::zero;
        forward.normalize();
        return forward;
    }
};

TEST_F(AnimJoint, HeadTurnsTowardTheTargetAndStopsAtItsLimits)
{
    const Vector3 eye(0, 0, 90);
    const struct {
        Vector3 direction;
        float limit;
        float yaw;   // expected turn about z, radians
    } cases[] = {
        {{0, 1, 0}, 1.0f, 0.0f},                                   // straight ahead
        {{-std::sin(pi / 6), std::cos(pi / 6), 0}, 1.0f, pi / 6},  // within the limit
        {{-1, 1, 0}, 0.5f, 0.5f},                                  // stops at the limit
        {{1, 1, 0}, 0.5f, -0.5f},
        {{-1, -0.2f, 0}, 1.0f, 0.0f},                              // beyond the reach: back to 0
    };
    for (const auto& c : cases) {
        auto controller = makeController();
        JointLimit* joint = headLimit(c.limit).release();
        ASSERT_TRUE(controller->addBoneController(std::unique_ptr<JointLimit>(joint)));
        joint->setTargetPoint(eye + c.direction * 200.0f);
        for (int frame = 0; frame < 20; ++frame)
            controller->updateBoneControllers(100);
        EXPECT_NEAR(angleAbout(skeleton.nodes[head].orientation, Vector3::unitZ), c.yaw, 1e-4)
            << c.direction.x << "," << c.direction.y;
        EXPECT_NEAR(joint->current[2], c.yaw, 1e-5);
    }
}

TEST_F(AnimJoint, TurningAndTiltingAtOnceFacesTheTarget)
{
    auto controller = makeController();
    JointLimit* joint = headLimit(1.2f).release();
    controller->addBoneController(std::unique_ptr<JointLimit>(joint));
    const Vector3 direction = Vector3(-1, 2, 1) / Vector3(-1, 2, 1).length();
    joint->setTargetPoint(Vector3(0, 0, 90) + direction * 300.0f);
    for (int frame = 0; frame < 30; ++frame)
        controller->updateBoneControllers(100);
    const Vector3 forward = headForward();
    EXPECT_NEAR(forward.x, direction.x, 1e-4);
    EXPECT_NEAR(forward.y, direction.y, 1e-4);
    EXPECT_NEAR(forward.z, direction.z, 1e-4);
}

TEST_F(AnimJoint, TurnRateLimitsEachFrame)
{
    auto controller = makeController();
    JointLimit* joint = headLimit(pi / 2, 0.5236f).release();
    controller->addBoneController(std::unique_ptr<JointLimit>(joint));
    joint->setTargetPoint(Vector3(-200, 200, 90));
    controller->updateBoneControllers(33);
    EXPECT_NEAR(joint->current[2], 0.5236f * 0.033f, 1e-6);
    controller->updateBoneControllers(33);
    EXPECT_NEAR(joint->current[2], 2 * 0.5236f * 0.033f, 1e-6);
}

TEST_F(AnimJoint, ReleasedJointFollowsTheAnimationAndIsDeletedWhenItArrives)
{
    auto controller = makeController();
    controller->playAnimation(request(Rest));
    JointLimit* joint = headLimit(0.5f).release();
    controller->addBoneController(std::unique_ptr<JointLimit>(joint));
    joint->setTargetPoint(Vector3(-200, 200, 90));
    for (int frame = 0; frame < 3; ++frame)
        controller->update(100), controller->updateBoneControllers(100);
    ASSERT_NEAR(joint->current[2], 0.5f, 1e-6);
    joint->release();
    controller->update(100);
    controller->updateBoneControllers(100);   // 0.5 -> 0.186
    EXPECT_EQ(controller->boneControllerCount(), 1);
    controller->update(100);
    controller->updateBoneControllers(100);   // arrives at the animated 0
    EXPECT_EQ(controller->boneControllerCount(), 0);
    EXPECT_NEAR(angleAbout(skeleton.nodes[head].orientation, Vector3::unitZ), 0.0f, 1e-6);
}

TEST_F(AnimJoint, BoneTheModelLacksIsNotLinked)
{
    auto controller = makeController();
    auto joint = headLimit(0.5f);
    joint->setBone(77);
    EXPECT_FALSE(controller->addBoneController(std::move(joint)));
    EXPECT_FALSE(controller->addBoneController(nullptr));
    EXPECT_EQ(controller->boneControllerCount(), 0);
    EXPECT_TRUE(controller->addBoneController(headLimit(0.5f)));
    EXPECT_NE(controller->findBoneController(Head), nullptr);
    std::unique_ptr<JointLimit> removed(controller->removeBoneController(Head));
    EXPECT_NE(removed, nullptr);
    EXPECT_EQ(controller->boneControllerCount(), 0);
}

} // namespace animjointtest
