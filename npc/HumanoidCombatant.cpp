/*
 * Carries out the fighting actions of a humanoid body. Starting an action sends an animation or a
 * movement to the body's controllers and records it in action, which isBusy, isFree and isStunned
 * read to decide whether another may begin. Each frame armedStep takes the stun, then
 * decideAndFight settles the target and runs the pending actionStep, busyStep or fightStep.
 * closeIn does not strike itself: it leaves Attack in actionStep, and a later decideAndFight
 * passes that to carryOut. The stun effect and the trails belong to the body and are ended by die
 * and by the destructor.
 */
#include "npc/HumanoidCombatant.h"

#include <cmath>

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "effects/MotionTrail.h"
#include "effects/Poof.h"
#include "effects/WorldEffects.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/StanceControls.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "world/Item.h"

namespace humanoidcombatant {

constexpr float Pi = 3.14159265358979f;
constexpr int ContactCallback = 13;
constexpr int LoopCallback = 14;
constexpr int EndCallback = 15;
constexpr int StunEffect = 31;
// An animation whose flag word has this bit stops the movement controller first.
constexpr std::uint32_t StopsMovement = 0x4;
constexpr std::int32_t KnockDownStunMs = 1000;
constexpr std::int32_t ReactionStunMs = 3000;

// Rows (class -1..5) of the step and stagger animations by direction 0..3.
constexpr int StepTable[7][4] = {
    {656, 638, 675, 694}, {656, 638, 675, 694}, {654, 636, 673, 692}, {655, 637, 674, 693},
    {657, 639, 676, 695}, {652, 634, 670, 690}, {656, 638, 675, 694},
};
constexpr int StaggerTable[7][4] = {
    {662, 644, 682, 700}, {662, 644, 682, 700}, {660, 642, 680, 698}, {661, 643, 681, 699},
    {663, 645, 683, 701}, {658, 640, 677, 696}, {662, 644, 682, 700},
};

// The row is the class plus 1, so unarmed (-1) reads row 0. In StepTable class 4 with direction 2
// reads row 5, column 2, which is 670.
int tableAnimation(const int (&table)[7][4], int weaponClass, int direction)
{
    if (weaponClass < -1 || weaponClass > 5 || direction < 0 || direction > 3)
        return -1;
    return table[weaponClass + 1][direction];
}

// Null when the controller, its model or the model's animation controller is missing, so callers
// need only one test.
QOAnimCon* animConOf(const QOMovementCon* c)
{
    const Element* model = c ? c->getModel() : nullptr;
    return model ? model->animController : nullptr;
}

// Writes the value's raw bytes, so its type fixes the stored size. get must be called with a
// variable of the same type or all later fields shift.
template <typename T> bool put(std::FILE* stream, T value)
{
    return SaveStream::write(&value, sizeof value, 1, stream) == 1;
}

template <typename T> bool get(std::FILE* stream, T& value)
{
    return SaveStream::read(&value, sizeof value, 1, stream) == 1;
}

} // namespace humanoidcombatant

HumanoidCombatant::HumanoidCombatant(int npc) : Combatant(npc)
{
    // The hook is shared by all combatants; one that is already set is kept.
    if (!CombatSystem::weaponSound)
        CombatSystem::weaponSound = &HumanoidCombatant::combatWeaponSound;
}

HumanoidCombatant::~HumanoidCombatant()
{
    // The effect system may already be gone when the body is destroyed, so it is asked for first.
    if (stunEffectId != -1 && Poof::exists())
        Poof::stopEffect(stunEffectId, false);
    removeTrail(weaponTrail);
    removeTrail(bloodTrail);
}

int HumanoidCombatant::stepAnimation(int weaponClass, int direction)
{
    return humanoidcombatant::tableAnimation(humanoidcombatant::StepTable, weaponClass, direction);
}

int HumanoidCombatant::staggerAnimation(int weaponClass, int direction)
{
    return humanoidcombatant::tableAnimation(humanoidcombatant::StaggerTable, weaponClass, direction);
}

// Records the animation as current even when there is no controller to play it. It leaves action
// alone, so each caller must set that itself.
void HumanoidCombatant::playAnimation(int animation, float speed, bool loopCallback, std::uint32_t lockFlags,
                                      std::uint32_t mask)
{
    currentAnimation = animation;
    QOMovementCon* c = controller();
    std::uint32_t flags = 0;
    getAnimationFlags(animation, flags);
    // Movement commands are dropped before the request goes out, so that they do not run on
    // against an animation that takes over the body.
    if (c && (flags & humanoidcombatant::StopsMovement)) {
        c->beginAnimationOverride();
        c->resetCommands(false);
    }
    AnimRequest request;
    request.animationId = animation;
    request.speed = speed;
    // The caller's lock flags are added to the animation's own flags and do not replace them.
    request.lockFlags = flags | lockFlags;
    request.mask = mask;
    request.callbacks[CallbackContact] = {humanoidcombatant::ContactCallback, 0, 0};
    request.callbacks[CallbackAnimEnd] = {humanoidcombatant::EndCallback, 0, 0};
    if (loopCallback)
        request.callbacks[CallbackLoop] = {humanoidcombatant::LoopCallback, 0, 0};
    requestAnimation(request);
}

void HumanoidCombatant::requestAnimation(const AnimRequest& request)
{
    if (QOAnimCon* anim = humanoidcombatant::animConOf(controller()))
        anim->transitionToAnimation(request);
}

void HumanoidCombatant::stopCurrentAnimation(int animation, int blendMs)
{
    if (QOAnimCon* anim = humanoidcombatant::animConOf(controller()))
        anim->stopAnimation(animation, blendMs);
}

void HumanoidCombatant::keepDown(int animation)
{
    if (QOAnimCon* anim = humanoidcombatant::animConOf(controller()))
        anim->changeFlags(animation, 0, 0x2);
}

void HumanoidCombatant::attack()
{
    Combatant::attack();
    // The target learns of the attack as the swing starts, not when it lands.
    if (target >= 0 && combatSystem)
        if (Combatant* other = combatSystem->getCombatant(target))
            other->onAttackedBy(this);
    const int weaponClass = record().weaponClass;
    playAnimation(getAttackAnimation(weaponClass, attackIndex), 1.0f, true, 1);
    action = HumanoidAction::Attack;
    if (weaponClass == 4) {
        if (Item* body = bodyItem())
            playWeaponSound(body, 14);
    } else {
        playAttackShout();
    }
}

void HumanoidCombatant::block()
{
    playAnimation(blockAnimation, 1.5f, true);
    action = HumanoidAction::Block;
}

// Clears actionStep too, so an action left pending during the block is lost with it.
int HumanoidCombatant::endBlock()
{
    stopCurrentAnimation(blockAnimation, 100);
    currentAnimation = -1;
    action = HumanoidAction::None;
    actionStep = 0;
    return 0;
}

// Each call makes a new draw, so asking twice about one blow can give two answers. With damageMin
// 20 and damageMax 40 the limit is 30: a draw of 29 holds, 30 does not.
bool HumanoidCombatant::shieldHolds() const
{
    const Item* shield = equipped(shieldSlot);
    WeaponRecord row;
    if (!shield || !getWeaponRecord(shield->type(), row))
        return false;
    return randomInRange(0, 100) < (row.damageMin + row.damageMax) / 2;
}

bool HumanoidCombatant::canBlock(int strikeKind, int hitDirection) const
{
    // The shield is drawn for only when the base class allows the block.
    return Combatant::canBlock(strikeKind, hitDirection) && shieldHolds();
}

bool HumanoidCombatant::canBlockAttack(int weaponClass, int attack, int hitDirection) const
{
    return Combatant::canBlockAttack(weaponClass, attack, hitDirection) && shieldHolds();
}

bool HumanoidCombatant::knockDown()
{
    playAnimation(knockDownAnimation, 1.0f, true);
    action = HumanoidAction::KnockedDown;
    // groundedStep is 10, the value of GetUp, so carryOut raises the body when it is given this
    // step. Until then isStunned treats a body with no action and this step as stunned.
    actionStep = groundedStep;
    stun(humanoidcombatant::KnockDownStunMs);
    return true;
}

bool HumanoidCombatant::getUp()
{
    playAnimation(getUpAnimation, 1.0f, true);
    action = HumanoidAction::GetUp;
    // Without this the body would count as stunned again once the action returned to None.
    actionStep = 0;
    return true;
}

void HumanoidCombatant::stun(std::int32_t ms)
{
    Combatant::stun(ms);
    // A further stun reaches the base class but starts no second effect; -1 means none is running.
    if (stunEffectId != -1)
        return;
    Item* body = bodyItem();
    if (!body || !Poof::exists())
        return;
    stunEffectId = Poof::newEffectId();
    // The new id travels in the parameters and is kept in stunEffectId, by which endStun, die and
    // the destructor stop the effect.
    float parameters[12] = {2, 5, 5, 0, static_cast<float>(stunEffectId), -1, -1, -1, -1, -1, -1, -1};
    createWorldEffectAtItem(humanoidcombatant::StunEffect, 0, body, parameters);
}

void HumanoidCombatant::endStun()
{
    Combatant::endStun();
    if (stunEffectId != -1 && Poof::exists())
        Poof::stopEffect(stunEffectId, false);
    // Reset even when there is no effect system, so that the next stun can start a new effect.
    stunEffectId = -1;
}

void HumanoidCombatant::die()
{
    if (stunEffectId != -1 && Poof::exists())
        Poof::stopEffect(stunEffectId, false);
    stunEffectId = -1;
    removeTrail(weaponTrail);
    removeTrail(bloodTrail);
    trailSettings.fill(0);
    // A body lying in a posture or asleep in bed dies where it lies.
    if (record().isInBed()) {
        if (QOAnimCon* anim = humanoidcombatant::animConOf(controller()))
            anim->suspend();
    } else {
        // A first draw of 71 or more gives 603 or 604 at speed 0.7. Otherwise a second draw gives
        // 599 up to 60, 600 from 61 to 80 and 601 above: draws of 40 and then 75 play 600.
        int animation;
        float speed = 1.0f;
        if (randomInRange(0, 100) >= 71) {
            animation = randomInRange(0, 100) >= 71 ? 604 : 603;
            speed = 0.7f;
        } else {
            const int draw = randomInRange(0, 100);
            animation = draw < 61 ? 599 : draw <= 80 ? 600 : 601;
        }
        playAnimation(animation, speed, false);
    }
    playVoice("Death - Normal");
    if (Item* body = bodyItem()) {
        // As an unsigned value -3 is 0xFFFFFFFD, every bit set except 0x2.
        body->maskFlags(static_cast<std::uint32_t>(-3));
        logMessage("combat: NPC %d corpse fades", npcIndex);
        if (itemFades.fadeOut)
            itemFades.fadeOut(-1, static_cast<std::uint32_t>(corpseFadeTime), body,
                              static_cast<std::uint32_t>(corpseFadeParam), 0, 0);
    }
    scatterRemains(Vector3());
    Combatant::die();
}

void HumanoidCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int force, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, force, kind, bleed);
    // A busy body gets only the base class's handling: no reaction, and noteAttacker is not
    // reached either.
    if (isBusy())
        return;
    QOMovementCon* c = controller();
    if (controllerBusy() && c)
        c->resetCommands(false);
    if (kind == 5) {
        knockDown();
    } else if (kind == 6) {
        if (attacker) {
            // Pushes the body straight away from the attacker, level, over twice its reach. With a
            // difference of (3, 4) the length is 5; at reach 10 the factor is 4 and the offset
            // (12, 16), 20 long. A length of 0 has no direction and would divide by zero.
            Vector3 away = position() - attacker->position();
            away.z = 0.0f;
            const float length = std::sqrt(away.x * away.x + away.y * away.y);
            if (length > 0.0f)
                walkTo(away * (2.0f * reach() / length), hitDirection);
        }
    } else {
        if (kind == 11)
            stun(humanoidcombatant::ReactionStunMs);
        // A blow with force, or any blow while attackedByAvatar is 0, staggers for certain;
        // otherwise a draw of 50 or more is needed. Kind 11 can stun and stagger at once.
        if (action != HumanoidAction::Stagger &&
            (force != 0 || randomInRange(0, 100) >= 50 || attackedByAvatar == 0)) {
            action = HumanoidAction::Stagger;
            playAnimation(staggerAnimation(isArmed() ? record().weaponClass : -1, hitDirection), 1.0f, true);
            playVoice("Get Hit");
        }
    }
    noteAttacker(attacker);
}

void HumanoidCombatant::onHitBlocked(const Sphere& contact, std::uint32_t value)
{
    // The swing is cut without a blend, and action is cleared because isAttacking would otherwise
    // stay true with no animation left to end it.
    if (isAttacking()) {
        stopCurrentAnimation(currentAnimation, 0);
        currentAnimation = -1;
        action = HumanoidAction::None;
    }
    Combatant::onHitBlocked(contact, value);
}

// Answers true on every path, even when no step was taken. Whether one began shows only in action,
// which becomes Step when moveTo accepts the command.
bool HumanoidCombatant::walkTo(const Vector3& offset, int direction)
{
    if (isBusy())
        return true;
    QOMovementCon* c = controller();
    if (!c)
        return true;
    if (controllerBusy())
        c->resetCommands(false);
    const int animation = stepAnimation(record().weaponClass, direction);
    if (c->moveTo(c->getMeshPositionRef() + offset, animation, 0, false))
        action = HumanoidAction::Step;
    return true;
}

bool HumanoidCombatant::moveToPoint(const Vector3& point, float stepDistance, std::int32_t callbackValue, bool strike,
                                    bool extra)
{
    currentAnimation = -1;
    // Set before the base class is called, so whatever that runs already sees the body as pathing.
    action = HumanoidAction::Pathing;
    return Combatant::moveToPoint(point, stepDistance, callbackValue, strike, extra);
}

bool HumanoidCombatant::approachTarget(int npc, float ignored, std::int32_t callbackValue, bool strike, bool extra)
{
    currentAnimation = -1;
    action = HumanoidAction::Pathing;
    return Combatant::approachTarget(npc, ignored, callbackValue, strike, extra);
}

void HumanoidCombatant::resetAttacks(bool count)
{
    Combatant::resetAttacks(count);
    // Asks the base class's controllerBusy on purpose: this class's own answers true while action
    // is Step, so an old step would keep itself alive.
    action = Combatant::controllerBusy() ? HumanoidAction::Step : HumanoidAction::None;
    if (count)
        attackDelay = 0;
}

void HumanoidCombatant::onMoveDone(int value1, int value2, int extra)
{
    Combatant::onMoveDone(value1, value2, extra);
    // The controller reports a finished step before it drops its busy bit, so the step counts as
    // over unless the controller still moves or has a further command waiting; otherwise the body
    // would stay stepping (and never fight again) once its last walk had ended.
    const QOMovementCon* c = controller();
    const bool stillMoving = c && ((c->state() & QOMovementCon::Moving) || c->queuedCount() > 0);
    if (action == HumanoidAction::Step && !stillMoving)
        action = HumanoidAction::None;
}

bool HumanoidCombatant::shouldPursue(const Combatant* other) const
{
    return !other || distanceTo(other->npcIndex, false, true) > weaponReach;
}

bool HumanoidCombatant::isPathing() const
{
    // The record's movers count as well, so a body can be pathing, and thus busy, whatever its
    // action is.
    return action == HumanoidAction::Pathing || record().moverCount != 0;
}

bool HumanoidCombatant::isStunned() const
{
    if (action == HumanoidAction::KnockedDown || action == HumanoidAction::GetUp ||
        (action == HumanoidAction::None && actionStep == groundedStep))
        return true;
    return Combatant::isStunned();
}

bool HumanoidCombatant::isFree() const
{
    return action == HumanoidAction::None && Combatant::isFree();
}

bool HumanoidCombatant::controllerBusy() const
{
    return action == HumanoidAction::Step || static_cast<int>(action) == 9 || Combatant::controllerBusy();
}

// Blocking and getting up do not count as busy, and an attack does only with weapon class 4.
// Swings of the other classes can therefore be broken off by the reactions in onDamaged.
bool HumanoidCombatant::isBusy() const
{
    const QOMovementCon* c = controller();
    if (c && (c->state() & QOMovementCon::Slaved))
        return true;
    return isPathing() || isDrawingWeapon() || isSheathingWeapon() || action == HumanoidAction::Stagger ||
           action == HumanoidAction::KnockedDown || (isAttacking() && record().weaponClass == 4);
}

// Asking has a cost: once the cooldown has run out, each call reloads it, whether or not the
// answer is true. canSee thus runs at most once per cooldown.
bool HumanoidCombatant::isReadyToAttack()
{
    if (scanCooldown > 0)
        return false;
    scanCooldown = scanReload;
    const bool seen = canSee(target);
    return seen && !controllerBusy() && !isPathing() && !isAttacking() && !isBusy() && attackDelay <= 0;
}

// The order and types here must match load field by field. Writing stops at the first failure.
bool HumanoidCombatant::save(std::FILE* stream) const
{
    return Combatant::save(stream) && humanoidcombatant::put<std::int32_t>(stream, saveVersion) &&
           humanoidcombatant::put(stream, static_cast<std::int32_t>(action)) && humanoidcombatant::put(stream, actionStep) && humanoidcombatant::put(stream, savedYawDeadZone) &&
           humanoidcombatant::put(stream, currentAnimation) && humanoidcombatant::put(stream, attackDelay) && humanoidcombatant::put(stream, stunEffectId);
}

bool HumanoidCombatant::load(std::FILE* stream)
{
    // Fields are read straight into the body, so a failure midway leaves the earlier ones
    // replaced. action goes through actionValue and changes only after all reads succeeded.
    if (!Combatant::load(stream))
        return false;
    std::int32_t version = 0, actionValue = 0;
    if (!humanoidcombatant::get(stream, version) || version > saveVersion)
        return false;
    if (!humanoidcombatant::get(stream, actionValue) || !humanoidcombatant::get(stream, actionStep) || !humanoidcombatant::get(stream, savedYawDeadZone) ||
        !humanoidcombatant::get(stream, currentAnimation) || !humanoidcombatant::get(stream, attackDelay))
        return false;
    // Streams below version 3 do not hold this id, and the body then keeps the one it has.
    if (version >= 3 && !humanoidcombatant::get(stream, stunEffectId))
        return false;
    // A value outside the actions ends what the body was doing.
    action = knowsAction(actionValue) ? static_cast<HumanoidAction>(actionValue) : HumanoidAction::None;
    // The trail settings are not in the stream and have to be set up again.
    reloadTrailSettings();
    return true;
}

void HumanoidCombatant::setStance(int weaponClass)
{
    // The cast gives null for a missing controller or one without stance controls, and the call
    // then does nothing.
    if (auto* c = dynamic_cast<StanceControls*>(controller()))
        c->setWeaponStance(weaponClass);
}

void HumanoidCombatant::setLeavesFootprints(bool on)
{
    if (auto* c = dynamic_cast<StanceControls*>(controller()))
        c->setLeavesFootprints(on);
}

// Meant to be called again and again while there is no target. An armed body first sheathes,
// waiting until it is free; a later call finds it unarmed and takes it out of combat.
void HumanoidCombatant::standDown(float sheatheSpeed)
{
    if (action == HumanoidAction::SheatheWeapon)
        return;
    if (!isArmed()) {
        clearTargets();
        disengage();
    } else if (isFree()) {
        sheatheWeapon(sheatheSpeed);
    }
}

void HumanoidCombatant::closeIn(float facingTolerance, float drawSpeed)
{
    const float distance = distanceTo(target, true, true);
    // An unarmed body that is not free goes on to the facing tests below.
    if (!isArmed() && isFree()) {
        drawWeapon(drawSpeed);
    } else if (isFacing(target, facingTolerance)) {
        if (distance <= weaponReach) {
            // Asked only within reach, since the question itself reloads the scan cooldown. At
            // weaponReach 20 a distance of 20 still counts as in reach, while 20.5 walks closer.
            if (isReadyToAttack())
                actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
        } else {
            approachTarget(target, 0.0f, 0, false, false);
        }
    } else {
        turnToward(target);
    }
}

bool HumanoidCombatant::armedStep(std::uint32_t frameStep)
{
    // When tickStun answers false the whole frame is skipped, the attack delay's countdown
    // included.
    return tickStun(frameStep) && decideAndFight(frameStep);
}

bool HumanoidCombatant::decideAndFight(std::uint32_t frameStep)
{
    // Kept because decideAction may change target, and only a new one is to be noticed.
    const std::int32_t previous = target;
    if (!decideAction(true, true) || target == -1) {
        standDown();
        return false;
    }
    if (target != previous)
        noticeTarget();
    // Comes after the target test, so the delay stands still while there is no target.
    countDown(frameStep);
    // A pending step goes before the fight step and uses up the frame. A body with no action that
    // is still not free does nothing.
    if (isFree() && actionStep != 0) {
        carryOut(actionStep);
        return false;
    }
    if (action != HumanoidAction::None)
        busyStep();
    else if (isFree())
        fightStep();
    return false;
}

void HumanoidCombatant::countDown(std::uint32_t frameStep)
{
    if (attackDelay > 0)
        attackDelay -= static_cast<std::int32_t>(frameStep);
}

// An override that takes further values must clear actionStep for them. Otherwise decideAndFight
// returns here on each free frame and never reaches fightStep.
void HumanoidCombatant::carryOut(std::int32_t pending)
{
    if (pending == static_cast<std::int32_t>(HumanoidAction::Attack)) {
        // The pending attack is taken: left set, it would start again as soon as this one ended,
        // however far the target had gone meanwhile.
        actionStep = 0;
        attack();
    }
    else if (pending == static_cast<std::int32_t>(HumanoidAction::GetUp))
        getUp();
}

bool HumanoidCombatant::targetInReach() const
{
    return distanceTo(target, true, true) <= weaponReach;
}

// The second draw is made only when the first is 0. With even draws attack 0 comes half the time,
// 1 and 2 a quarter each.
int HumanoidCombatant::drawAttack()
{
    if (randomInRange(0, 1) != 0)
        return 0;
    return randomInRange(0, 1) != 0 ? 1 : 2;
}

// A timer of 40 with frames of 16 goes to 24, 8 and -8, so the third call lowers the guard. The
// timer is not refilled here: the caller must set it before the next block, or that guard drops on
// its first frame.
bool HumanoidCombatant::countGuardDown(std::int32_t& timer, std::uint32_t frameStep)
{
    if (!isBlocking())
        return false;
    timer -= static_cast<std::int32_t>(frameStep);
    if (timer > 0)
        return false;
    endBlock();
    return true;
}
