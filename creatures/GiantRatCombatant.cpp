/*
 * Drives a rat that switches between wandering in short dashes and attacking. combatStep() is the
 * hub: it delivers a due strike, holds still while counted clips run, refreshes the target and
 * then runs the current state. Bites work through callbacks: attack() starts the clip,
 * onAnimContact() raises StrikeDue, and the next step able to see the target strikes.
 * pendingAnimations ties playCounted() to onAnimEnd(), and attackCount, once spent, sends the rat
 * off on a longer turn away.
 */
#include "creatures/GiantRatCombatant.h"

#include "core/TickCount.h"
#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr int HitAnimations[4] = {363, 362, 364, 365};
constexpr float FacingTolerance = 0.2617994f;
constexpr int BiteStrike = 5;

bool isCounted(int animation)
{
    // These must be the clips that playCounted() is given, the bite and the four hit reactions;
    // otherwise the count would not return to zero and combatStep() would stay blocked.
    return animation == GiantRatCombatant::BiteAnimation || (animation >= 362 && animation <= 365);
}

} // namespace

GiantRatCombatant::GiantRatCombatant(int npc) : BeastCombatant(npc)
{
    Combatant::resetCombatState();
    engaged = 1;
    maxAttacks = 4;
    leavesBloodPools = 1;
    reach_ = 1.3f * cylinderRadius();
}

void GiantRatCombatant::setState(std::int32_t next)
{
    // Each change of state starts a new attack count, so a caller that wants another value must
    // set it afterwards.
    attackCount = 0;
    state = next;
}

bool GiantRatCombatant::playAnimation(int animation, int blendMs, int startFrame, float speed, int idleAnimation)
{
    // A clip that fails to start leaves lastAnimation alone, so the repeat checks compare only
    // with clips that really played.
    if (!playClip(clipRequest(animation, startFrame, speed, blendMs, true, true)))
        return false;
    lastAnimation = animation;
    if (idleAnimation != -1)
        if (Item* body = bodyItem(); body && body->getAnimController())
            body->getAnimController()->setIdleAnimation(idleAnimation);
    return true;
}

void GiantRatCombatant::playCounted(int animation)
{
    // A clip that never started never ends: only a played one is counted.
    if (!playAnimation(animation, 150, 0, 1.0f, -1))
        return;
    ++pendingAnimations;
    if (QOMovementCon* c = controller())
        c->beginAnimationOverride();
}

bool GiantRatCombatant::combatStep(std::uint32_t frameStep)
{
    if (!tickStun(frameStep))
        return false;
    // The countdown runs from 10 to 0 and then back to 10, so the sight check below can come up on
    // one unstunned step in eleven.
    if (--sightCountdown < 0)
        sightCountdown = 10;
    // This has to come before the test for pending clips, because the bite that raised the flag is
    // usually still playing.
    if ((flags & StrikeDue) && target != -1 && canSee(target)) {
        Combatant::attack();
        playCreatureSound(CreatureSound::Attack);
        if (combatSystem)
            combatSystem->strike(*this, BiteStrike);
        flags &= ~StrikeDue;
    }
    if (pendingAnimations >= 1)
        return false;
    // The handle is rebuilt from the target's record on each acting step, so attack() does not
    // work with an earlier target's item.
    targetItem = ItemHandle();
    if (decideAction(true, true) && target != -1) {
        if (const NPCRecord* foe = getNpcRecord(target))
            targetItem = ItemHandle(foe->getItem());
        if (sightCountdown == 0 && state != Dead) {
            if (canSee(target) && state != Attack) {
                playCreatureSound(CreatureSound::Notice);
                setState(Attack);
            } else if (state != Wander) {
                setState(Wander);
            }
        }
    }
    switch (state) {
    case Wander:
        wanderStep();
        return true;
    case Attack:
        attack();
        return true;
    case Dead:
        return false;
    default:
        logMessage("GiantRatCombatant: NPC %d in unknown state %d", npcIndex, state);
        return false;
    }
}

void GiantRatCombatant::wanderStep()
{
    const std::uint32_t tick = now();
    // Between dashes the rat waits for nextWanderTime, which is set 0.5 to 4 seconds ahead each
    // time.
    if (!tickReached(tick, nextWanderTime))
        return;
    nextWanderTime = tick + static_cast<std::uint32_t>(randomInRange(500, 4000));
    const float r = cylinderRadius();
    float turn = 0.0f;
    float distance = 0.0f;
    if (attacksExhausted()) {
        // After its last attack it turns 130 to 180 degrees and runs two radii. An ordinary dash
        // turns 25 to 50 degrees and covers one to four radii, so 20 to 80 units for a radius of
        // 20.
        turn = static_cast<float>(180 - randomInRange(0, 50));
        distance = 2.0f * r;
        // The run-off is taken once; the next dash is an ordinary one.
        attackCount = 0;
    } else {
        turn = static_cast<float>(randomInRange(25, 50));
        distance = static_cast<float>(randomInRange(1, 4)) * r;
    }
    if (randomInRange(0, 1) == 0)
        turn = -turn;
    walkToPoint(pointOffHeading(turn * DegreesToRadians, distance));
}

void GiantRatCombatant::attack()
{
    if (!targetItem.get() || target == -1) {
        setState(Wander);
        return;
    }
    if (attacksExhausted()) {
        // The spent count survives the change of state, so that the next dash runs off.
        setState(Wander);
        attackCount = maxAttacks;
        return;
    }
    const float d = distanceTo(target, true, true);
    // Out of bite range it closes in, except on the no-chase map, where only a body with the chase
    // flag may follow.
    if (d >= BiteDistance) {
        const Item* body = bodyItem();
        const bool noChase = currentItemStore && currentItemStore->getMapNumber() == NoChaseMap &&
                             !(body && (body->flags() & ChaseFlag));
        if (!noChase)
            approachTarget(target, 0.0f, 0, false, false);
        return;
    }
    if (!canSee(target)) {
        setState(Wander);
        return;
    }
    // Facing comes first, and the bite follows on a later step. lastAnimation keeps a running bite
    // from being restarted until onAnimEnd() clears it.
    if (!isFacing(target, FacingTolerance))
        turnToward(target);
    else if (lastAnimation != BiteAnimation)
        playCounted(BiteAnimation);
}

void GiantRatCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    playCreatureSound(CreatureSound::GetHit);
    // This is tested after the base class has handled the hit, and it keeps a dead rat from going
    // back to Attack or flinching.
    if (state == Dead)
        return;
    if (state != Attack)
        setState(Attack);
    // While a counted clip is running, about half the hits bring no flinch, so the bite is not
    // interrupted each time.
    if (pendingAnimations > 0 && randomInRange(0, 1) != 0)
        return;
    if (hitDirection < 0 || hitDirection > 3)
        return;
    const int animation = HitAnimations[hitDirection];
    if (lastAnimation != animation)
        playCounted(animation);
}

void GiantRatCombatant::onAnimContact(int animation, int /*marker*/)
{
    // The contact only leaves a note; combatStep() checks target and sight before it strikes.
    if (animation == BiteAnimation)
        flags |= StrikeDue;
}

void GiantRatCombatant::onAnimEnd(int animation)
{
    if (isCounted(animation)) {
        if (pendingAnimations > 0)
            --pendingAnimations;
        // Each counted clip began the override, but it ends only when the last of them has
        // finished.
        if (pendingAnimations == 0)
            if (QOMovementCon* c = controller())
                c->endAnimationOverride();
    }
    if (animation == lastAnimation)
        lastAnimation = -1;
}

void GiantRatCombatant::die()
{
    if (QOMovementCon* c = controller()) {
        // Standing movement commands are dropped before the death clip starts, so the body does
        // not walk on while it plays.
        c->resetCommands(false);
        c->hideShadow();
        c->beginAnimationOverride();
    }
    playAnimation(DeathAnimation, 150, 0, 1.0f, -1);
    playCreatureSound(CreatureSound::DeathNormal);
    setState(Dead);
    fadeCorpse();
    scatterRemains(Vector3());
    Combatant::die();
}

bool GiantRatCombatant::save(std::FILE* stream) const
{
    const float sight = static_cast<float>(record().sightRange);
    const std::uint8_t zero = 0, one = 1;
    // After the version come 25 bytes: three integers, a byte, two floats and four more bytes.
    // load() skips exactly that many to reach the base record, so both sizes must change together.
    const bool ok = SaveStream::writeI32(saveVersion, stream) && SaveStream::writeI32(0, stream) &&
                    SaveStream::writeI32(0, stream) && SaveStream::writeI32(0, stream) &&
                    SaveStream::write(&zero, 1, 1, stream) == 1 && SaveStream::writeF32(sight, stream) &&
                    SaveStream::writeF32(sight * 0.8f, stream) && SaveStream::write(&one, 1, 1, stream) == 1 &&
                    SaveStream::write(&one, 1, 1, stream) == 1 && SaveStream::write(&one, 1, 1, stream) == 1 &&
                    SaveStream::write(&zero, 1, 1, stream) == 1;
    return ok && Combatant::save(stream);
}

bool GiantRatCombatant::load(std::FILE* stream)
{
    std::int32_t version = 0;
    // A newer version than this code writes is refused before anything of the rat is changed.
    if (!SaveStream::readI32(version, stream) || version > saveVersion) {
        logMessage("GiantRatCombatant: record version %d refused", version);
        return false;
    }
    // The rest of the block holds nothing of the rat: read and dropped.
    std::uint8_t block[25];
    if (SaveStream::read(block, 1, sizeof block, stream) != sizeof block)
        return false;
    return Combatant::load(stream);
}
