#include "creatures/BeastCombatant.h"

#include <cmath>

#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NewPathfinder.h"
#include "platform/win/Time.h"
#include "world/Item.h"

std::uint32_t BeastCombatant::now()
{
    return tickCount ? tickCount() : win::getTickCount();
}

AnimRequest BeastCombatant::clipRequest(int animation, int startFrame, float speed, int blendMs, bool contact,
                                        bool end)
{
    AnimRequest request;
    request.animationId = animation;
    request.startTime = static_cast<std::int32_t>(static_cast<float>(startFrame) * 1000.0f / 30.0f);
    request.speed = speed;
    request.rotationBlend = blendMs;
    request.translationBlend = blendMs;
    if (contact)
        request.callbacks[CallbackContact] = {ContactCallback, 0, 0};
    if (end)
        request.callbacks[CallbackAnimEnd] = {EndCallback, 0, 0};
    return request;
}

bool BeastCombatant::playClip(const AnimRequest& request, bool immediate)
{
    Item* body = bodyItem();
    if (request.animationId == -1 || !body || !(body->flags() & Item::flagShown))
        return false;
    QOAnimCon* anim = body->getAnimController();
    if (!anim)
        return false;
    return immediate ? anim->playAnimation(request) : anim->transitionToAnimation(request);
}

void BeastCombatant::walkToPoint(const Vector3& point)
{
    // A plain walk: the body's reach is left as it is (a strike's approach widens it).
    startPathfinderSimple(npcIndex, point.x, point.y, 0, 0.0f);
}

float BeastCombatant::cylinderRadius() const
{
    const QOMovementCon* c = controller();
    if (!c)
        return 0.0f;
    float radius = 0.0f, height = 0.0f;
    c->getCylinder(radius, height);
    return radius;
}

float BeastCombatant::controllerYaw() const
{
    const QOMovementCon* c = controller();
    return c ? c->getYaw() : facing();
}

Vector3 BeastCombatant::pointOffHeading(float turn, float distance) const
{
    const QOMovementCon* c = controller();
    const Vector3 at = c ? c->getPositionRef() : position();
    const float heading = controllerYaw() + turn;
    return Vector3(at.x - std::sin(heading) * distance, at.y + std::cos(heading) * distance, at.z);
}

void BeastCombatant::fadeCorpse()
{
    Item* body = bodyItem();
    if (!body)
        return;
    body->setFlagWord(body->flags() & ~Item::flagSolid);
    if (itemFades.fadeOut)
        itemFades.fadeOut(-1, static_cast<std::uint32_t>(corpseFadeTime), body,
                          static_cast<std::uint32_t>(corpseFadeParam), 0, 0);
}

void BeastCombatant::bolt(int animation, int run)
{
    if (QOMovementCon* c = controller())
        c->moveForward(animation, run);
    playCreatureSound(CreatureSound::Frighten);
}
