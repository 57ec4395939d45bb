/*
 * Helpers that turn a beast's decisions into clips, walks and headings. Clip requests are built
 * and played through the beast functions, while positions, yaw and straight flights come from the
 * movement controller. A body may lack a controller, so each helper that asks for one has a
 * fallback or skips that step.
 */
#include "creatures/BeastCombatant.h"

#include <cmath>

#include "motion/animation/AnimRequest.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NewPathfinder.h"

AnimRequest BeastCombatant::clipRequest(int animation, int startMs, float speed, int blendMs, bool contact,
                                        bool end)
{
    // Lock flags and the loop callback keep the Clip defaults, 0 and off; a caller that needs lock
    // flags sets them on the returned request.
    beast::Clip clip;
    clip.animation = animation;
    clip.startMs = startMs;
    clip.speed = speed;
    clip.blendMs = blendMs;
    clip.contact = contact;
    clip.end = end;
    return beast::request(clip);
}

bool BeastCombatant::playClip(const AnimRequest& request, bool immediate)
{
    return beast::play(*this, request, immediate);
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
    // Falls back to the combatant's own facing, so pointOffHeading still works without a
    // controller.
    return c ? c->getYaw() : facing();
}

Vector3 BeastCombatant::pointOffHeading(float turn, float distance) const
{
    const QOMovementCon* c = controller();
    const Vector3 at = c ? c->getPositionRef() : position();
    const float heading = controllerYaw() + turn;
    // Yaw 0 faces +y and a positive turn goes towards -x: yaw 0, turn 90 degrees and distance 100
    // give (x - 100, y, z).
    return Vector3(at.x - std::sin(heading) * distance, at.y + std::cos(heading) * distance, at.z);
}

void BeastCombatant::bolt(int animation, int run)
{
    if (QOMovementCon* c = controller())
        c->moveForward(animation, run);
    playCreatureSound(CreatureSound::Frighten);
}
