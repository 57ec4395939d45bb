/*
 * Drives a simple melee creature through one action and one intent. Each combat step picks a
 * target, runs down the strike timer, then either starts a blow that an earlier step asked for or
 * lets pursue turn, walk or ask for one. Animation and movement callbacks set the action back to
 * Free, and the next step depends on that.
 */
#include "creatures/CreatureCombatant13.h"

#include "core/Random.h"
#include "creatures/CreatureClips.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int TranslucencyProperty = 32;
constexpr std::int32_t Translucency = 100;

} // namespace

CreatureCombatant13::CreatureCombatant13(int npc) : Combatant(npc) {}

CreatureCombatant13::~CreatureCombatant13() = default;

void CreatureCombatant13::resetCombatState()
{
    Combatant::resetCombatState();
    action = Free;
    intent = None;
    attackTimer = 0;
    strikeDistance = 20.0f;
    if (Item* body = bodyItem()) {
        // The body stops being solid, and the translucency property is set together with the
        // hidden bit.
        body->maskFlags(~Item::flagSolid);
        body->setProperty(TranslucencyProperty, Translucency);
        body->setFlagWord(body->flags() | Item::flagHidden);
    }
    leavesBloodPools = 0;
}

void CreatureCombatant13::playAnimation(int animation)
{
    playFlaggedClip(controller(), animation, true);
}

bool CreatureCombatant13::isAttacking() const
{
    return action == Attacking || Combatant::isAttacking();
}

bool CreatureCombatant13::controllerBusy() const
{
    // Walking counts as busy, so canStrike refuses until onMoveDone has freed the action, even
    // when the target is already in range.
    return action == Walking || Combatant::controllerBusy();
}

bool CreatureCombatant13::isFree() const
{
    return action == Free && Combatant::isFree();
}

bool CreatureCombatant13::canStrike() const
{
    const float d = distanceTo(target, true, true);
    return !controllerBusy() && !isAttacking() && attackTimer <= 0 && d <= strikeDistance;
}

void CreatureCombatant13::onAnimContact(int animation, int /*marker*/)
{
    // The blow is dealt at the clip's contact frame, not when attack starts the swing.
    if (animation == StrikeAnimation && combatSystem)
        combatSystem->strike(*this, StrikeKind);
}

void CreatureCombatant13::onAnimLoop(int animation, int /*marker*/)
{
    if (animation != DeathAnimation)
        return;
    currentAnimation = -1;
    action = Free;
}

void CreatureCombatant13::onAnimEnd(int animation)
{
    // A dead creature stays under the animation's override, so movement does not take the body
    // back after the death clip.
    if (!(record().flags & NPCFlag::Dead))
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
    if (animation == currentAnimation) {
        currentAnimation = -1;
        action = Free;
    }
}

void CreatureCombatant13::onMoveDone(int /*value1*/, int /*value2*/, int /*extra*/)
{
    if (controllerBusy())
        action = Free;
}

void CreatureCombatant13::attack()
{
    Combatant::attack();
    // The target hears of the attack at the start of the swing, before it is known whether the
    // blow lands.
    if (target != -1 && combatSystem)
        if (Combatant* other = combatSystem->getCombatant(target))
            other->onAttackedBy(this);
    playAnimation(StrikeAnimation);
    action = Attacking;
    intent = None;
    currentAnimation = StrikeAnimation;
    playCreatureSound(CreatureSound::Attack);
    attackTimer = randomInRange(4000, 7000);
}

void CreatureCombatant13::die()
{
    // A second call neither restarts the clip nor repeats the sound, but the base class still gets
    // its call.
    if (action != Dying) {
        playAnimation(DeathAnimation);
        playCreatureSound(CreatureSound::DeathNormal);
        action = Dying;
    }
    Combatant::die();
}

bool CreatureCombatant13::combatStep(std::uint32_t frameStep)
{
    if (!tickStun(frameStep))
        return false;
    const std::int32_t previous = target;
    if (!decideAction(true, true)) {
        clearTargets();
        disengage();
        return false;
    }
    if (target != previous)
        playCreatureSound(CreatureSound::Notice);
    // The step is capped so that the cast cannot turn negative and lengthen the wait. The timer
    // may end below zero: 20 left and a 33 ms step give -13, which canStrike accepts.
    if (attackTimer > 0)
        attackTimer -= static_cast<std::int32_t>(std::min<std::uint32_t>(frameStep, 0x7fffffff));
    // The intent was set by pursue in an earlier step, so facing and range are not tested again
    // here.
    if (isFree() && intent == StrikeDue) {
        attack();
        return false;
    }
    if (action == Free || action == Walking)
        pursue();
    return false;
}

void CreatureCombatant13::pursue()
{
    const float d = distanceTo(target, true, true);
    if (!isFacing(target, FacingTolerance)) {
        turnToward(target);
        return;
    }
    if (canStrike()) {
        intent = StrikeDue;
        return;
    }
    if (d <= strikeDistance)
        return;
    const Combatant* other = combatSystem ? combatSystem->getCombatant(target) : nullptr;
    const QOMovementCon* theirs = other ? other->controller() : nullptr;
    const Item* own = bodyItem();
    QOMovementCon* c = controller();
    if (!theirs || !own || !c)
        return;
    const WorldPoint p = own->getWorldPosition();
    const Vector3 from(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    const Vector3 way = theirs->getMeshPositionRef() - from;
    const float length = way.length();
    // With the centres 100 apart and reaches of 15 and 10, the walk is 75 units long. Overlapping
    // reaches give 0 instead of a step backwards.
    const float travel = std::max(length - reach() - other->reach(), 0.0f);
    Vector3 offset = length > 0.0f ? way * (travel / length) : Vector3();
    // Truncation toward zero keeps the goal on whole units without going past the computed
    // distance on any axis.
    offset = Vector3(std::trunc(offset.x), std::trunc(offset.y), std::trunc(offset.z));
    const Vector3 goal = from + offset;
    action = Walking;
    c->moveToward(goal, goal, -1, 0);
}
