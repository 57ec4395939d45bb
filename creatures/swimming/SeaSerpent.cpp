/*
 * Runs the sea serpent through a loop of swimming, rising, breathing and diving. combatStep notes
 * whether the avatar is near, lets chooseNextState pick a state once the deadline has passed, and
 * runs that state's step. Near the avatar, breach climbs until the surface is close and hands over
 * to attack, which starts the breath clip. From there the animation callbacks take over:
 * onAnimContact releases the breath and starts its cooldown, onEffectDone passes on its result,
 * and onAnimEnd sets the state that leads to the dive. SpecialAnimation in swimFlags holds the
 * state machine still while a clip plays.
 */
#include "creatures/swimming/SeaSerpent.h"

#include "core/TickCount.h"
#include "core/Random.h"
#include "creatures/swimming/SwimmingMovementController.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr std::uint16_t ManaCap = 232;
constexpr std::uint32_t BreathDamageTypes = 0x280;

} // namespace

SeaSerpentCombatant::SeaSerpentCombatant(int npc) : SwimmingCombatant(npc)
{
    attackAnimation = BreathAnimation;
    afterBreachIdle = 1001;
    hurtAnimation = 998;
    stateTimeMin = 2000;
    stateTimeMax = 4000;
    stateTimeScale = 0.25f;
    headingTimeMin = 1500;
    headingTimeMax = 3000;
    viewDistance = 3200.0f;
    reach_ = 1.5f * bodyRadius();
    NPCRecord& self = record();
    self.mana = std::min(self.maxMana, ManaCap);
    takeSightRange();
}

void SeaSerpentCombatant::refreshAvatar()
{
    // Near: the squared distance below 0.8 of the squared sight range.
    const bool near = lookForAvatar(std::sqrt(0.8f) * sightRange);
    swimFlags = near ? (swimFlags | AvatarNear) : (swimFlags & ~AvatarNear);
}

bool SeaSerpentCombatant::combatStep(std::uint32_t frameStep)
{
    if (swimFlags & HomePending) {
        initHome();
        swimFlags &= ~HomePending;
    }
    if (!decideAction(true, true)) {
        clearTargets();
        disengage();
        swimState = Swim;
        return false;
    }
    if (!tickStun(frameStep))
        return false;
    if (swimFlags & StrikePending) {
        if (combatSystem)
            combatSystem->strike(*this, strikeKind);
        swimFlags &= ~StrikePending;
    }
    if (swimFlags & SpecialAnimation)
        return true;
    // The serpent never strikes on collision, so this only reverses.
    if (reverseAfterCollision())
        return true;
    // This comes after reverseAfterCollision, which copies AvatarNear into SubclassFlagBefore, so
    // that bit still describes the previous step. It comes before chooseNextState, which needs the
    // fresh answer.
    refreshAvatar();
    if (tickReached(now(), stateDeadline))
        setSwimState(chooseNextState());
    runState();
    return true;
}

void SeaSerpentCombatant::extraStateStep()
{
    if (swimState == Rise)
        breach();
}

// Rise leaves only through breach, and AttackRun holds only while the avatar is near and the
// target visible. A full round is Swim, Rise, AttackRun, breath clip, BreathDone, Dive, Swim. As
// Rise does not renew the deadline, BreathDone turns into Dive on the first step after the clip.
int SeaSerpentCombatant::chooseNextState()
{
    const bool near = (swimFlags & AvatarNear) != 0;
    int next = Swim;
    switch (swimState) {
    case Swim:
        next = near ? Rise : int{Swim};
        break;
    case AttackRun:
        next = near && target != -1 && canSee(target) ? AttackRun : Swim;
        break;
    case GroundWander:
        next = near ? GroundWander : Swim;
        break;
    case Dead:
        next = Dead;
        break;
    case BreathDone:
        next = Dive;
        break;
    case Dive:
        next = Swim;
        break;
    case Rise:
        next = Rise;
        break;
    default:
        break;
    }
    // Other answers leave the deadline passed, so the choice is made again next step.
    if (next == Swim || next == Dive)
        renewStateDeadline();
    return next;
}

void SeaSerpentCombatant::breach()
{
    const Depth d = depth();
    if (d.known) {
        if (d.headingDown) {
            setTargetPitchDegrees(roll(10, pitchRange));
            turnAtRandom();
        }
        // The climb ends at the rise margin, not at the surface: with water at 500 and a margin of
        // 60 the attack run starts from a height of 440.
        if (const SwimmingMovementController* c = swimmer();
            c && c->getPositionRef().z >= c->ground().water - riseMargin) {
            swimState = AttackRun;
            return;
        }
    }
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
}

void SeaSerpentCombatant::attack()
{
    struckThisSwing.clear();
    // Set ahead of the early returns, so an attack run makes one attempt at a breath whether or
    // not it succeeds.
    swimState = Swim;
    if (!breathReady(breathCooldown))
        return;
    if (!decideAction(true, true))
        return;
    if (playSpecialAnimation(BreathAnimation, 100, 0, 1.0f, -1)) {
        if (QOMovementCon* c = controller())
            c->beginAnimationOverride();
        // Set only when the clip really started, because onAnimEnd is what clears it; otherwise
        // combatStep would keep returning early.
        swimFlags |= SpecialAnimation;
    }
}

void SeaSerpentCombatant::swoop()
{
    swoopPoint = pickSwoopPoint();
    if (QOMovementCon* c = controller())
        c->moveTo(swoopPoint, -1, 0, true);
}

// Does nothing while a turn is under way, so the turn is not ordered again at each call; the
// notice sound waits until the facing is within 20 degrees.
void SeaSerpentCombatant::watchAvatar()
{
    QOMovementCon* c = controller();
    if (!c || (c->state() & QOMovementCon::Turning))
        return;
    if (isFacing(0, 20.0f * Pi / 180.0f))
        playCreatureSound(CreatureSound::Notice);
    else
        c->facePoint(avatarPosition, -1);
}

void SeaSerpentCombatant::onAnimContact(int animation, int /*marker*/)
{
    if (animation != BreathAnimation)
        return;
    playCreatureSound(CreatureSound::Attack);
    const int head = nodeId("HEAD");
    // The head's node number goes into the upper 16 bits: with no flags set before, node 5 gives
    // 0x50004.
    breathFlags |= (head << 16) | 4;
    breathTimes[0] = breathTimes[1] = now();
    Combatant* foe = target != -1 && combatSystem ? combatSystem->getCombatant(target) : nullptr;
    Item* to = foe ? foe->bodyItem() : nullptr;
    breathTarget = to ? ItemHandle(to) : ItemHandle();
    // The cooldown counts from the clip's contact marker, so a breath cut short before it costs no
    // waiting time.
    breathCooldown = now() + BreathCooldownMs;
    breatheAtTarget(BreathEffect, 0, 4.0f, 25.0f, head);
}

void SeaSerpentCombatant::onEffectDone(int status, int /*value*/)
{
    breathLanded(status, BreathEffect, 50, 20, 35, BreathDamageTypes);
}

bool SeaSerpentCombatant::resumeSpecialClip()
{
    return resumesLoadedClip(BreathAnimation) || SwimmingCombatant::resumeSpecialClip();
}

void SeaSerpentCombatant::onAnimEnd(int animation)
{
    specialAnimation = -1;
    // Only the breath leads on to the dive; after a hurt clip the serpent resumes the state it was
    // in.
    if (animation == BreathAnimation)
        swimState = BreathDone;
    swimFlags &= ~SpecialAnimation;
    if (QOMovementCon* c = controller())
        c->endAnimationOverride();
}
