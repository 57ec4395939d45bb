/*
 * Makes the spider fight by jumping: with a visible enemy in attack range, or when hurt, it enters
 * Phase, teleports beside or up to the enemy, leaves a trail of fading afterimages and goes on to
 * Attack. chooseState picks only Wander or Phase, so within this code Attack is reached through
 * phase().
 */
#include "creatures/GiantSpiderCombatant.h"

#include "core/Quaternion.h"
#include "core/Random.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemGroupRegistry.h"

#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int TranslucencyProperty = 32;
constexpr std::uint32_t Translucent = 0x1000;

// The heading whose forward direction is (-sin, cos): +y gives 0 and +x gives -pi/2. jumpGoal
// relies on this when it turns an angle back into a point.
float headingOf(const Vector3& v)
{
    return std::atan2(-v.x, v.y);
}

} // namespace

PhaseSpiderCombatant::PhaseSpiderCombatant(int npc) : GiantSpiderCombatant(npc)
{
    webRange = 0.0f;
    attackRange = noticeRange * 0.33333334f;
}

void PhaseSpiderCombatant::takeClassSettings()
{
    // The base settings come first so that the attack number set here is the one that stays.
    GiantSpiderCombatant::takeClassSettings();
    attackNumber = 25;
    if (Item* body = bodyItem()) {
        body->setFlagWord(body->flags() | Translucent);
        body->setProperty(TranslucencyProperty, 40);
    }
}

std::int32_t PhaseSpiderCombatant::chooseState()
{
    if (target == -1 || !canSee(target))
        return Wander;
    return has(EnemyIsInAttackRng) ? Phase : Wander;
}

void PhaseSpiderCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind,
                                     int bleed)
{
    GiantSpiderCombatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // The base handler may have killed the spider; without this test a dead one would be put back
    // into Phase.
    if (state != Die)
        setState(Phase);
}

void PhaseSpiderCombatant::jumpGoal(const Vector3& p, const Vector3& e, float d, bool left, Vector3& goal,
                                    float& heading)
{
    // From afar the spider lands 2 units short of the enemy on the straight line: at distance 100,
    // it travels 98.
    if (d >= BiteDistance) {
        Vector3 u = e - p;
        u.normalize();
        heading = headingOf(u);
        goal = p + u * (d - 2.0f);
        return;
    }
    const Vector3 v = p - e;
    const float r = v.length();
    // Up close it circles a quarter turn around the enemy at the same distance. With the enemy at
    // (0, 0) and the spider at (0, 10), left gives (-10, 0) and a heading of -pi/2, facing the
    // enemy.
    const float turned = headingOf(v) + (left ? Pi / 2.0f : -Pi / 2.0f);
    goal = e + Vector3(-std::sin(turned), std::cos(turned), 0.0f) * r;
    heading = headingOf(e - goal);
}

void PhaseSpiderCombatant::phase()
{
    if (!targetItem.get()) {
        setState(Wander);
        return;
    }
    QOMovementCon* c = controller();
    const Vector3 p = controllerPosition();
    // The yaw is read before the teleport changes it, since the trail turns from the old heading
    // to the new one.
    const float oldYaw = c ? c->getYaw() : yaw();
    const float d = distanceTo(target, true, true);
    Vector3 goal;
    float heading = 0.0f;
    const bool left = d < BiteDistance && randomInRange(0, 1) != 0;
    jumpGoal(p, lastEnemyPosition, d, left, goal, heading);
    float radius = 0.0f, height = 0.0f;
    if (c)
        c->getCylinder(radius, height);
    if (!c || !c->teleport(goal, heading, height * 0.5f, false)) {
        setState(Attack);
        return;
    }
    if (itemGroupRegistry) {
        const std::int32_t group = itemGroupRegistry->createGroup(20, 255, 0);
        const Vector3 way = goal - p;
        const float length = way.length();
        Vector3 w = way;
        w.normalize();
        const float step = length <= 200.0f ? 20.0f : 32.0f;
        const Quaternion from = Quaternion::fromAxisLetter('Z', oldYaw + Pi);
        const Quaternion to = Quaternion::fromAxisLetter('Z', heading + Pi);
        // A jump of 100 units leaves five images, at 0, 20, 40, 60 and 80, with the last argument
        // falling from 255 to 83. A zero length skips the loop, so t never divides by zero.
        for (float s = 0.0f; s < length; s += step) {
            const float t = s / length;
            itemGroupRegistry->spawnAtPose(group, AfterimageType, WorldPoint(p + w * s), Quaternion::slerp(from, to, t),
                                           Vector3(1.0f, 1.0f, 1.0f), static_cast<std::int32_t>(255.0f - 215.0f * t));
        }
    }
    setState(Attack);
    playCreatureSound(CreatureSound::Reserved0);
}
