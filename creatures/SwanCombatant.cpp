/*
 * Moves an animal along in single actions, each of which must end before an idle step starts
 * another. updateIdle clears ready when it begins a clip or stroke, and onAnimEnd or onMoveDone
 * sets it again; a near avatar bypasses that wait. Blocked moves are counted in attackCount, and
 * the turn they cause widens once attacksExhausted holds.
 */
#include "creatures/SwanCombatant.h"

#include "core/Random.h"
#include "motion/animation/AnimRequest.h"
#include "motion/movement/QOMovementCon.h"

void SwanCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    ready = 1;
    corpseFadeTime = 2000;
    corpseFadeParam = 5;
    leavesBloodPools = 1;
    deathSplatCount = 0;
    leavesPools = 0;
    leavesStain = 0;
}

void SwanCombatant::onAnimContact(int animation, int)
{
    if (animation == StrokeAnimation)
        playCreatureSound(CreatureSound::Movement);
}

void SwanCombatant::onAnimEnd(int)
{
    ready = 1;
}

void SwanCombatant::onMoveDone(int, int, int blocked)
{
    ready = 1;
    QOMovementCon* c = controller();
    if (blocked == 0 || !c)
        return;
    ++attackCount;
    float degrees = 0.0f;
    // Before that point the turn is at most 45 degrees to either side; once exhausted it is a near
    // reversal of 150 to 210 degrees, and the count starts over.
    if (attacksExhausted()) {
        const int spread = randomInRange(0, 30);
        degrees = 180.0f + static_cast<float>(randomInRange(0, 1) == 1 ? spread : -spread);
        attackCount = 0;
    } else {
        const int spread = randomInRange(0, 45);
        degrees = static_cast<float>(randomInRange(0, 1) == 1 ? spread : -spread);
    }
    c->setTargetYaw(c->getYaw() + degrees * DegreesToRadians, -1, false);
}

void SwanCombatant::updateIdle()
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    if (distanceTo(0, false, true) < AvatarNear) {
        c->moveForward(StrokeAnimation, 1);
        return;
    }
    if (controllerBusy() || !ready || (c->state() & QOMovementCon::Turning))
        return;
    // One action in ten is a clip, split evenly between two; the rest are forward moves.
    if (randomInRange(0, 9) == 0) {
        if (randomInRange(0, 1) == 1)
            playClip(clipRequest(StrokeAnimation, randomInRange(0, 300), 1.0f, 300, true, true));
        else
            playClip(clipRequest(RestAnimation, 0, 0.6f, 300, true, true));
    } else {
        c->moveForward(randomInRange(0, 4) == 0 ? StrokeAnimation : -1, 0);
    }
    ready = 0;
}

void SwanCombatant::die()
{
    // Movement commands are reset before the death clip starts.
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
    AnimRequest request = clipRequest(DeathAnimation, 0, 1.0f, 0, false, false);
    request.lockFlags = 3;
    playClip(request, true);
    playCreatureSound(CreatureSound::DeathNormal);
    fadeCorpse();
    Combatant::die();
}
