/*
 * Every route to a head goes through the item's animation controller, where one JointLimit is
 * registered under the registry number of "HEAD". headLookAt takes the head over for a new look,
 * while headAimAt only moves the aim and serves the running HeadTurnProcess. The two look
 * functions call headLookAt first and start a process only when it succeeds.
 */
#include "usecode/HeadTurning.h"

#include "core/Quaternion.h"
#include "core/RegistryManager.h"
#include "motion/animation/JointLimit.h"
#include "motion/animation/QOAnimCon.h"
#include "scene/Element.h"
#include "usecode/HeadTurnProcess.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <memory>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Radians per second: a full quarter turn to one side takes 3 seconds.
constexpr float standardRate = pi / 6.0f;

QOAnimCon* animControllerOf(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(item) || !world->isShown(item))
        return nullptr;
    Element* model = world->element(item);
    return model ? model->animController : nullptr;
}

std::unique_ptr<JointLimit> makeHeadLimiter(int node, const Vector3& point)
{
    auto limit = std::make_unique<JointLimit>();
    limit->setBone(node);
    Quaternion rest;
    rest.setEuler(pi / 2.0f, 0.0f, pi / 2.0f);
    limit->setRestOrientation(rest);
    limit->setFirstLimits(-pi / 2.0f, pi / 2.0f);
    limit->setSecondLimits(-pi / 6.0f, pi / 6.0f);
    limit->setThirdLimits(0.0f, 0.0f);
    limit->setAxisEnables(1, 1, 1);
    limit->setYawRate(standardRate);
    limit->setPitchRate(standardRate);
    limit->setReach(pi / 2.0f);
    limit->setTargetPoint(point);
    return limit;
}

bool buildLimiter(Item* item, const Vector3& point)
{
    QOAnimCon* anim = animControllerOf(item);
    const int node = headturn::headNode();
    // The checks run left to right, so no limiter is made without a controller and a node number
    // above 0. Ownership of the new limiter passes to the call.
    return anim && node > 0 && anim->addBoneController(makeHeadLimiter(node, point));
}

} // namespace

namespace headturn {

int headNode()
{
    return registryManager ? registryManager->getNumber("HEAD") : 0;
}

JointLimit* limiter(Item* item)
{
    QOAnimCon* anim = animControllerOf(item);
    const int node = headNode();
    return anim && node > 0 ? anim->findBoneController(node) : nullptr;
}

Vector3 aimPointOf(Item* target)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(target))
        return Vector3();
    Vector3 point = Vector3::fromPosition(world->position(target));
    // A shown model with a maximum z of 200 is looked at 150 above its position; an item that is
    // not shown gives its plain position.
    if (world->isShown(target))
        if (const Element* model = world->element(target))
            point.z += 0.75f * model->maximum.z;
    return point;
}

} // namespace headturn

bool headLookAt(Item* item, const Vector3& point)
{
    if (!animControllerOf(item))
        return false;
    if (JointLimit* limit = headturn::limiter(item)) {
        // The old process has to go first. Left running, it would aim the head back at its own
        // target each frame and release the limiter when it ended.
        if (auto* process = dynamic_cast<HeadTurnProcess*>(findItemProcess(item, HeadTurnProcess::type)))
            process->abandon();
        limit->setTargetPoint(point);
        // setHeadTurnRate may have changed the rates for an earlier look, so both are set back.
        limit->setYawRate(standardRate);
        limit->setPitchRate(standardRate);
        return true;
    }
    return buildLimiter(item, point);
}

// HeadTurnProcess::run needs this variant: headLookAt would find the calling process and abandon
// it.
void headAimAt(Item* item, const Vector3& point)
{
    if (JointLimit* limit = headturn::limiter(item))
        limit->setTargetPoint(point);
    else
        buildLimiter(item, point);
}

void setHeadTurnRate(Item* item, float rate)
{
    if (JointLimit* limit = headturn::limiter(item)) {
        limit->setYawRate(rate);
        limit->setPitchRate(rate);
    }
}

bool hasHeadLimiter(Item* item)
{
    return headturn::limiter(item) != nullptr;
}

void stopHeadTurn(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(item) || !world->isShown(item))
        return;
    // Unlike abandon, fail keeps the looker handle, so terminate can still reach the limiter and
    // let the head go back.
    if (ItemProcess* process = findItemProcess(item, HeadTurnProcess::type))
        process->fail();
}

// The look functions cast their int duration to unsigned, and -1 must arrive as the value that run
// treats as endless.
static_assert(static_cast<std::uint32_t>(LookUntilStopped) == HeadTurnProcess::untilEnded);

void lookAtItem(Item* looker, Item* target, int durationMs)
{
    // The order matters: headLookAt ends an earlier look's process, and a new one created before
    // it could be found and abandoned instead.
    if (headLookAt(looker, headturn::aimPointOf(target)))
        new HeadTurnProcess(looker, target, static_cast<std::uint32_t>(durationMs));
}

void lookAtPoint(Item* looker, int durationMs, const Vector3& point)
{
    if (headLookAt(looker, point))
        new HeadTurnProcess(looker, nullptr, static_cast<std::uint32_t>(durationMs));
}
