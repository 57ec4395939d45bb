/*
 * Runs the chicken's idle life: it pecks, turns or flaps, pauses, and bolts when combatant 0 comes
 * near or it is used. Each idle action clears ready and starts a timed wait, and updateIdle
 * chooses again only once both are over. Animation and move callbacks can set ready early, but
 * they leave the wait running.
 */
#include "creatures/ChickenCombatant.h"

#include "core/Random.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "world/Item.h"

namespace {

constexpr float DegreeInRadians = 0.017453292f;
// The loop-marker bit of a play state's flags.
constexpr std::uint32_t LoopMarkers = 0x1;

} // namespace

void ChickenCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    ready = 1;
    idleAnimation = 0;
    waitLength = 0;
    waitStart = 0;
}

void ChickenCombatant::flee()
{
    bolt(FleeAnimation, 0);
    ready = 0;
}

void ChickenCombatant::updateIdle()
{
    QOMovementCon* c = controller();
    // Tested before the busy check, so a flight can interrupt a move in progress.
    if (distanceTo(0, false, true) < AvatarNear) {
        flee();
        return;
    }
    if (controllerBusy())
        return;
    if (!ready || waitLength != 0) {
        // The unsigned difference stays right when the tick count wraps. A wait of 2000 begun at
        // 5000 ends at the first update past 7000.
        if (now() - waitStart > waitLength) {
            ready = 1;
            waitStart = waitLength = 0;
            // One finished wait in five touches the peck's loop marker, provided the peck was the
            // last idle clip; a turn leaves idleAnimation as it was.
            if (randomInRange(0, 4) == 0 && idleAnimation == PeckAnimation)
                if (Item* body = bodyItem(); body && body->getAnimController())
                    body->getAnimController()->changeFlags(PeckAnimation, LoopMarkers, 0);
        }
        // Returns even when the wait has just ended, so the next action is chosen on a later
        // update.
        return;
    }
    if (c && (c->state() & QOMovementCon::Turning))
        return;
    // Two even draws give a peck half the time, and a turn or a flap a quarter each.
    if (randomInRange(0, 1) == 1) {
        idleAnimation = PeckAnimation;
        playClip(clipRequest(PeckAnimation, randomInRange(0, 300), 1.0f, 300, true, true));
    } else if (randomInRange(0, 1) == 1) {
        int degrees = randomInRange(0, 90);
        if (randomInRange(0, 1) == 0)
            degrees = -degrees;
        if (c)
            c->setTargetYaw(c->getYaw() + static_cast<float>(degrees) * DegreeInRadians, -1, false);
    } else {
        idleAnimation = FlapAnimation;
        playClip(clipRequest(FlapAnimation, 0, 2.0f, 300, true, true));
    }
    // Shared by all three actions: the next choice is at least 1 to 4 seconds away.
    ready = 0;
    waitStart = now();
    waitLength = static_cast<std::uint32_t>(randomInRange(1000, 4000));
}

void ChickenCombatant::onUsed()
{
    flee();
}

void ChickenCombatant::onAnimEnd(int animation)
{
    if (animation == PeckAnimation) {
        // A finished peck leads into a move forward, which relies on the end callback requested
        // with the clip.
        if (QOMovementCon* c = controller())
            c->moveForward(-1, 0);
    } else if (animation == FleeAnimation) {
        ready = 1;
    }
}

void ChickenCombatant::onMoveDone(int, int, int)
{
    ready = 1;
}

void ChickenCombatant::die()
{
    // Pending commands are dropped first, so no walk carries on under the death clip.
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
    playCreatureSound(CreatureSound::DeathNormal);
    AnimRequest request = clipRequest(DeathAnimation, 0, 1.0f, 0, true, false);
    // clipRequest leaves the lock flags at 0, so they are set here before playing.
    request.lockFlags = 3;
    playClip(request, true);
    Item* body = bodyItem();
    if (body)
        body->setFlagWord(body->flags() & ~Item::flagSolid);
    const QOMovementCon* c = controller();
    const Vector3 at = c ? c->getMeshPositionRef() : position();
    spawnHitEffects(at, at, false, false, 0.75f, 0.5f, 0);
    // Uses its own fade values, 10000 and 5, in place of the combatant's corpse fields that
    // fadeCorpse reads.
    if (body && itemFades.fadeOut)
        itemFades.fadeOut(-1, 10000, body, 5, 0, 0);
    Combatant::die();
}
