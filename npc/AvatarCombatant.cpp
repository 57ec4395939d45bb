/*
 * Runs the player's body in combat as a small state machine over two fields: action, what the body
 * is doing, and actionStep, the request waiting for it. Player calls either act at once or leave a
 * request; combatStep moves a running action on and, once action is None, lets startRequest take
 * up the waiting one. Animation callbacks feed the same fields, opening the combo window, ending
 * an attack or finishing a weapon swap. As actionStep holds a single value, a newer request
 * replaces an older one. Spells follow the same path from aiming to casting, with the cast lock
 * switched along the way.
 */
#include "npc/AvatarCombatant.h"

#include <algorithm>
#include <cmath>

#include "core/CrashBox.h"
#include "core/Process.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/AvatarAnimCon.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarControl.h"
#include "npc/AvatarDeathProcess.h"
#include "npc/CombatSystem.h"
#include "npc/DamageInfo.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/Type.h"

namespace avatarcombatant {

constexpr float Pi = 3.14159265358979f;
constexpr std::int32_t DefaultHoldMs = 2000;
// An attack animation whose flag word is exactly this starts at once.
constexpr std::uint32_t ImmediateAttack = 1;
// The current animation holds the body: no player move may interrupt it.
constexpr std::uint32_t HoldsBody = 0x4;
constexpr std::uint32_t ManaDrinker = 0x800;
constexpr std::uint32_t InFastArea = 0x10;
constexpr std::uint32_t PlaceMarkerFlags = 0x400;
constexpr int SpellEventType = 2;
constexpr float DrawSpeed = 1.5f;
constexpr float MaxPitch = 45.0f;
constexpr int DeathAnimations[] = {599, 600};
// Lock bits of both body channels.
constexpr std::uint32_t BothChannels = 0x3;

} // namespace avatarcombatant

AvatarCombatant* avatarCombatant()
{
    // The cast also gives null when combatant 0 exists but is of another class.
    return combatSystem ? dynamic_cast<AvatarCombatant*>(combatSystem->getCombatant(0)) : nullptr;
}

bool equipAvatarWeapon(NPCRecord& avatar, ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred)
{
    deferred = false;
    // The live combatant is used only if it wraps this very record; a different record takes the
    // direct path below.
    if (AvatarCombatant* combatant = avatarCombatant(); combatant && &combatant->record() == &avatar) {
        // requestWield reads the weapon from its first handle and reuses that handle for its
        // result, so the caller's own handle is copied in rather than passed.
        displaced[0] = weapon;
        return combatant->requestWield(displaced[0], displaced[1], displaced[2], deferred);
    }
    Item* item = weapon.get();
    const int weaponClass = Item::isLive(item) ? getWeaponClass(item->type()) : -1;
    WeaponClassInfo info{};
    if (!getWeaponClassInfo(weaponClass, info) || info.handSlot < 0)
        return false;
    // The slot is emptied before the new item goes in, so that the old one can be handed back.
    if (Item* held = avatar.unequipSlot(info.handSlot))
        displaced[0] = held;
    avatar.equipItem(info.handSlot, item);
    return true;
}

AvatarCombatant::AvatarCombatant(int npc) : HumanoidCombatant(npc)
{
    creatureType = 0;
    // Inside a constructor this virtual call runs this class's version. It comes first, so the
    // bonuses and resistances are worked out on a reset state.
    resetCombatState();
    applyArmourBonuses(*this);
    refreshResistances();
}

AvatarCombatant::~AvatarCombatant() = default;

void AvatarCombatant::setCastLock(bool on) const
{
    if (services.setCastLock)
        services.setCastLock(on);
}

// Ends the hold that an animation has on the movement controller. A dead body is left out, so the
// override begun in die() stays in force and the death animation is not replaced.
void AvatarCombatant::giveAnimationBack()
{
    if (!(record().flags & NPCFlag::Dead))
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
}

std::uint32_t AvatarCombatant::attackAnimationFlags(int index) const
{
    std::uint32_t flags = 0;
    getAnimationFlags(getAttackAnimation(record().weaponClass, index), flags);
    return flags;
}

bool AvatarCombatant::isFree() const
{
    return HumanoidCombatant::isFree() && !isStunned();
}

void AvatarCombatant::resetCombatState()
{
    // Calls Combatant's version by name and then sets the action fields here. The drawn state of
    // the weapon and the spell fields are not touched by this method itself.
    Combatant::resetCombatState();
    engaged = 1;
    comboTimer = 0;
    clearPendingAction();
    action = HumanoidAction::None;
    actionStep = 0;
    queuedWeapon.release();
}

// Order matters: death, pending self-damage and stun each end the step early, so no request starts
// in such a step and actionStep is left waiting by this method. Only a step that gets past all
// three returns true.
bool AvatarCombatant::combatStep(std::uint32_t frameStep)
{
    if (record().flags & NPCFlag::Dead)
        return false;
    if (selfDamagePending) {
        applySelfDamage();
        return false;
    }
    if (stunTime >= 1) {
        // The frame time is capped at the largest signed value before the cast, so that a huge
        // step cannot turn negative and lengthen the stun.
        stunTime -= static_cast<std::int32_t>(std::min<std::uint32_t>(frameStep, 0x7fffffff));
        if (stunTime < 1)
            endStun();
        return false;
    }
    if (!decideAction(true, true))
        clearTargets();
    // Counted before the window can open below, so the step that opens it takes nothing off. A
    // hold of 2000 ms at 50 ms a step is released on the 40th step after the opening one.
    if (action == AvatarAction::ComboWindow)
        comboTimer -= static_cast<std::int32_t>(std::min<std::uint32_t>(frameStep, 0x7fffffff));
    if (action != HumanoidAction::None) {
        // These branches exclude each other: a window opened in this step is looked at for release
        // in the next one at the earliest.
        if (action == HumanoidAction::Attack && actionStep == AvatarRequest::LoopReached) {
            action = AvatarAction::ComboWindow;
            actionStep = 0;
        } else if (action == AvatarAction::ComboWindow && (actionStep == AvatarRequest::Continue || comboTimer < 1)) {
            releaseAttack();
        } else if (action == AvatarAction::SpellAim) {
            castAimedSpell();
        }
    }
    // Tested afresh rather than as an else, because a refused cast above sets action back to None
    // and a waiting request can then start in the same step.
    if (action == HumanoidAction::None)
        startRequest();
    if (combatSystem && combatSystem->targetIndex >= 0)
        turnToward(combatSystem->targetIndex);
    return true;
}

// Carries out the request in actionStep; combatStep calls it only while action is None. Most cases
// clear the request before acting, whereas attack() clears it itself at its end. A value with no
// case here stays in place.
void AvatarCombatant::startRequest()
{
    const std::int32_t request = actionStep;
    switch (request) {
    case AvatarRequest::Step:
        action = HumanoidAction::Step;
        actionStep = 0;
        break;
    case AvatarRequest::Attack:
        attack();
        break;
    case AvatarRequest::Block:
        actionStep = 0;
        block();
        break;
    case AvatarRequest::Draw:
        actionStep = 0;
        drawWeapon(avatarcombatant::DrawSpeed);
        break;
    case AvatarRequest::PutAway:
        actionStep = 0;
        sheatheWeapon(avatarcombatant::DrawSpeed);
        break;
    case AvatarRequest::GetUp:
        getUp();
        break;
    case AvatarRequest::AimSpell:
        action = AvatarAction::SpellAim;
        actionStep = 0;
        break;
    default: break;
    }
}

bool AvatarCombatant::requestAttack(int index)
{
    // A refused request starts nothing later either: the click is lost, and the log says so.
    const auto refuse = [index] {
        logMessage("avatar: attack %d refused", index);
        return false;
    };
    const int weaponClass = record().weaponClass;
    // Attack 3 of weapon class 1 needs something in the shield slot.
    if (weaponClass == 1 && index == 3 && !equipped(shieldSlot))
        return refuse();
    // With bare hands attack 3 is a step backward played by the movement controller, so it never
    // takes the immediate path.
    const bool stepBack = weaponClass == bareClass && index == 3;
    if (!stepBack && attackAnimationFlags(attackIndex) == avatarcombatant::ImmediateAttack && (isFree() || controllerBusy())) {
        action = HumanoidAction::Attack;
        actionStep = 0;
        attackIndex = index;
        attack();
        return false;
    }
    if (isFree() || isDrawingWeapon() || isAttacking()) {
        attackIndex = index;
        actionStep = AvatarRequest::Attack;
        return true;
    }
    // The controller still has the body: its commands are reset and the attack waits for a later
    // step. Clearing comboEnabled marks this wait, which makes requestMove leave the queued attack
    // alone and continueAttack do nothing until attack() sets it again.
    if (controllerBusy()) {
        if (QOMovementCon* c = controller())
            c->resetCommands(false);
        comboEnabled = 0;
        attackIndex = index;
        actionStep = AvatarRequest::Attack;
        return true;
    }
    return refuse();
}

void AvatarCombatant::applyCombatRotation(float degrees)
{
    // The angle is remembered even when there is no controller, model or avatar animation
    // controller to receive it.
    combatRotation = degrees;
    const QOMovementCon* c = controller();
    const Element* model = c ? c->getModel() : nullptr;
    if (auto* anim = model ? dynamic_cast<AvatarAnimCon*>(model->animController) : nullptr)
        anim->setCombatRotation(degrees);
}

// Starts the attack chosen by attackIndex. The target is needed for the aim pitch and for telling
// the opponent, so it is dropped only at the end, together with the request that led here.
void AvatarCombatant::attack()
{
    comboEnabled = 1;
    Combatant::attack();
    // Only attack 0 tilts the body toward its target; the others reset the tilt to level.
    applyCombatRotation(attackIndex == 0 ? computeAimPitch() : 0.0f);
    setCastLock(false);
    attackers.clear();
    opponents.clear();
    logMessage("avatar: attack %d", attackIndex);
    const int weaponClass = record().weaponClass;
    if (weaponClass == bareClass && attackIndex == 3) {
        action = HumanoidAction::Step;
        if (QOMovementCon* c = controller())
            c->moveBackward(stepBackAnimation, 0);
    } else {
        if (target >= 0 && combatSystem)
            if (Combatant* other = combatSystem->getCombatant(target))
                other->onAttackedBy(this);
        playAnimation(getAttackAnimation(weaponClass, attackIndex), 1.0f, true, 1);
        action = HumanoidAction::Attack;
        if (weaponClass == bowClass)
            playVoice("Reserved 0");
        else
            playAttackShout();
    }
    actionStep = 0;
    target = -1;
}

// The loop marker of the running attack files LoopReached and starts the hold timer; the next
// combatStep that gets that far turns this into the combo window. The animation must be both the
// current one and the one for the present weapon class and index, otherwise the humanoid handling
// applies.
void AvatarCombatant::onAnimLoop(int animation, int marker)
{
    if (animation == currentAnimation && animation == getAttackAnimation(record().weaponClass, attackIndex) &&
        action == HumanoidAction::Attack && actionStep != AvatarRequest::Continue) {
        actionStep = AvatarRequest::LoopReached;
        comboTimer = services.attackHoldDuration ? services.attackHoldDuration() : avatarcombatant::DefaultHoldMs;
        return;
    }
    HumanoidCombatant::onAnimLoop(animation, marker);
}

// Ends a held attack. In the combo window it files Continue, which combatStep answers with
// releaseAttack; during an attack it withdraws a queued follow-up but leaves a LoopReached mark
// alone. The result tells whether there was an attack to act on.
bool AvatarCombatant::continueAttack()
{
    if (!comboEnabled)
        return false;
    if (action == AvatarAction::ComboWindow) {
        actionStep = AvatarRequest::Continue;
        return true;
    }
    const bool attacking = isAttacking();
    if (attacking && actionStep == AvatarRequest::Attack)
        actionStep = 0;
    return attacking;
}

void AvatarCombatant::releaseAttack()
{
    // isAttacking still counts AttackRelease as an attack, though it does not count the combo
    // window before it.
    action = AvatarAction::AttackRelease;
    actionStep = 0;
    keepDown(currentAnimation);
}

// Covers both a step under way and one still waiting as a request.
void AvatarCombatant::cancelStep()
{
    if (action == HumanoidAction::Step)
        action = HumanoidAction::None;
    if (actionStep == AvatarRequest::Step)
        actionStep = 0;
}

void AvatarCombatant::onAnimEnd(int animation)
{
    WeaponClassInfo info{};
    getWeaponClassInfo(record().weaponClass, info);
    // Decided before the humanoid handling runs, since that may change the action this test
    // depends on.
    const bool swapping = action == HumanoidAction::SheatheWeapon && animation == info.sheatheAnimation &&
                          Item::isLive(queuedWeapon.get());
    applyCombatRotation(0.0f);
    HumanoidCombatant::onAnimEnd(animation);
    if (!swapping)
        return;
    ItemHandle wielded = queuedWeapon, second, third;
    bool deferred = false;
    // sheatheWeapon has already cleared weaponDrawn, so this call wields at once instead of
    // deferring the swap again.
    requestWield(wielded, second, third, deferred);
    // The callback gets the handles as requestWield left them, so it must run after the swap.
    if (pendingCallback)
        pendingCallback(pendingCallbackValue, wielded, second, third);
    if (action == HumanoidAction::SheatheWeapon)
        action = HumanoidAction::None;
    // The new weapon is drawn through the normal request path, which needs action to be None;
    // hence the reset just above.
    actionStep = AvatarRequest::Draw;
    queuedWeapon.release();
}

// Marker 998 in the current animation frees the body before the animation has ended: control goes
// back to the movement controller, and a waiting request can start at the next step.
void AvatarCombatant::onAnimContact(int animation, int marker)
{
    if (marker == endActionMarker && animation == currentAnimation) {
        giveAnimationBack();
        action = HumanoidAction::None;
        currentAnimation = -1;
        return;
    }
    HumanoidCombatant::onAnimContact(animation, marker);
}

void AvatarCombatant::drawWeapon(float speed)
{
    // Set as the drawing begins, not when it ends, so a weapon change asked for during the
    // animation is already deferred by requestWield. sheatheWeapon clears it just as early.
    weaponDrawn = 1;
    HumanoidCombatant::drawWeapon(speed);
}

void AvatarCombatant::sheatheWeapon(float speed)
{
    weaponDrawn = 0;
    HumanoidCombatant::sheatheWeapon(speed);
}

// Draws or puts away according to weaponDrawn. If the body is neither free nor under its
// controller, only a request is filed and weaponDrawn changes later, when the request is carried
// out. The Hostile flag changes at once either way, and putting away also releases the combat
// target.
void AvatarCombatant::toggleWeapon()
{
    NPCRecord& npc = record();
    if (!isFree() && !controllerBusy()) {
        if (weaponDrawn) {
            actionStep = AvatarRequest::PutAway;
            npc.flags &= ~NPCFlag::Hostile;
            if (combatSystem)
                combatSystem->releaseTarget(false);
        } else {
            actionStep = AvatarRequest::Draw;
            npc.flags |= NPCFlag::Hostile;
        }
        return;
    }
    if (weaponDrawn) {
        action = HumanoidAction::SheatheWeapon;
        sheatheWeapon(avatarcombatant::DrawSpeed);
        npc.flags &= ~NPCFlag::Hostile;
        if (combatSystem)
            combatSystem->releaseTarget(false);
    } else {
        action = HumanoidAction::DrawWeapon;
        drawWeapon(avatarcombatant::DrawSpeed);
        npc.flags |= NPCFlag::Hostile;
    }
}

bool AvatarCombatant::requestWield(ItemHandle& weapon, ItemHandle& second, ItemHandle& third, bool& deferred)
{
    deferred = false;
    Item* item = weapon.get();
    WeaponRecord row;
    if (!Item::isLive(item) || !getWeaponRecord(item->type(), row))
        return false;
    // With no weapon drawn there is nothing to put away, so the change happens now and deferred
    // stays false.
    if (!weaponDrawn)
        return wieldWeapon(weapon, second, third);
    // The record moves when it goes into the body: keep the one inside.
    Item* body = bodyItem();
    // An item not yet in the body's container is put there for the wait, and the pointer that
    // addContent returns replaces the old one. If it returns null, the original pointer is kept.
    if (body && (!item->isContained() || item->getContainer() != body))
        if (Item* inside = body->addContent(item))
            item = inside;
    // Only one weapon can wait: a second call before the swap replaces the first. onAnimEnd picks
    // it up when the putting-away animation ends.
    queuedWeapon = ItemHandle(item);
    actionStep = AvatarRequest::PutAway;
    deferred = true;
    weapon.release();
    second.release();
    third.release();
    return true;
}

// Blocks at once when the body is free or under its controller, waits as a request while a weapon
// is being drawn, and is refused otherwise.
bool AvatarCombatant::requestBlock()
{
    if (isFree() || controllerBusy()) {
        action = HumanoidAction::Block;
        actionStep = 0;
        block();
        return true;
    }
    if (isDrawingWeapon()) {
        actionStep = AvatarRequest::Block;
        return true;
    }
    return false;
}

// True means the player may move, but not always that a step has begun. While a weapon animation,
// block or attack is running, or an attack is queued, it returns true and leaves action and
// request as they are, so the move does not cancel them. An animation that holds the body refuses
// the move.
bool AvatarCombatant::requestMove()
{
    if (!isFree()) {
        if (!controllerBusy())
            return false;
        std::uint32_t flags = 0;
        getAnimationFlags(currentAnimation, flags);
        if (currentAnimation != -1 && (flags & avatarcombatant::HoldsBody))
            return false;
        if (isDrawingWeapon() || isSheathingWeapon() || isBlocking() || isAttacking() ||
            (actionStep == AvatarRequest::Attack && comboEnabled == 0))
            return true;
    } else if (!controllerBusy() && currentAnimation != -1) {
        // A free body may still be playing an animation; it is stopped here, so that it does not
        // go on during the step.
        stopCurrentAnimation(currentAnimation, 0);
        currentAnimation = -1;
    }
    action = HumanoidAction::Step;
    actionStep = 0;
    return true;
}

void AvatarCombatant::refreshStance()
{
    setStance(weaponDrawn ? record().weaponClass : -1);
    if (QOMovementCon* c = controller())
        c->selectAnimation(-1);
}

std::int16_t AvatarCombatant::getAttackBonus() const
{
    const int strength = record().strength;
    // Strength adds a power of two: a base of 2 with strength 3 gives 2 + 8 = 10. Strength 0 or
    // below adds nothing.
    return static_cast<std::int16_t>(attackBonusBase + (strength >= 1 ? 1 << strength : 0));
}

void AvatarCombatant::setPendingAction(std::int32_t index, std::int32_t value)
{
    // The index is kept beside the function it resolves to. Without the hook the function is null,
    // and onAnimEnd then skips the call.
    pendingCallbackIndex = index;
    pendingCallbackValue = value;
    pendingCallback = services.resolveCallback ? services.resolveCallback(index) : nullptr;
}

void AvatarCombatant::clearPendingAction()
{
    pendingCallbackIndex = 0;
    pendingCallbackValue = -1;
    pendingCallback = nullptr;
}

// There is one slot: a second call before the next step overwrites the first, and the amounts are
// not added up.
void AvatarCombatant::queueSelfDamage(std::int32_t amount, const Vector3& position, std::uint32_t flags,
                                      std::uint32_t types)
{
    selfDamagePending = 1;
    selfDamage.kind = 3;
    selfDamage.amount = amount;
    selfDamage.position = position;
    selfDamage.flags = flags;
    selfDamage.damageTypes = types;
}

void AvatarCombatant::applySelfDamage()
{
    selfDamagePending = 0;
    if (selfDamage.kind != 3) {
        logMessage("Bad self-damage type");
    } else if (combatSystem) {
        DamageInfo info;
        info.target = npcIndex;
        info.attacker = npcIndex;
        // Leaves at least one hit point: with 10 hit points an amount of 25 becomes 9. With 1 hit
        // point the amount becomes 0 and no damage is sent.
        info.amount = std::min<std::int32_t>(selfDamage.amount, record().hitPoints - 1);
        info.position = selfDamage.position;
        info.flags = selfDamage.flags;
        info.damageTypes = selfDamage.damageTypes;
        if (info.amount > 0)
            combatSystem->applyDamage(info);
    }
    // Back to kind 0, so that old values cannot be applied a second time.
    selfDamage = AvatarSelfDamage();
}

void AvatarCombatant::refreshResistances()
{
    getDamageResistances(0, resistances);
    static constexpr float ByIntelligence[] = {1.0f, 0.95f, 0.9f, 0.8f};
    const int intelligence = std::clamp<int>(record().intelligence, 0, 3);
    // Intelligence outside 0 to 3 is clamped first, which keeps the index inside the table.
    // Intelligence 2 gives 0.9, and a magic shield lowers it to 0.8, so a value of 50 for one of
    // the types listed below becomes 40.
    float f = ByIntelligence[intelligence];
    if (const Item* shield = equipped(shieldSlot); shield && shield->type() == magicShieldType)
        f -= 0.1f;
    for (int type : {4, 5, 6, 7, 10})
        resistances.exchange(type, resistances.get(type) * f);
}

// Returns the tilt in degrees, positive for upward, and 0 when there is no target, when it is not
// faced within 45 degrees or when it is not visible.
float AvatarCombatant::computeAimPitch() const
{
    Combatant* other = target >= 0 && combatSystem ? combatSystem->getCombatant(target) : nullptr;
    if (!other || !isFacing(target, avatarcombatant::Pi / 4.0f) || !other->isVisibleFromView())
        return 0.0f;
    const Vector3 from = position() + Vector3(0.0f, 0.0f, bodyHeight() * 0.5f);
    const Vector3 aim = avatarAim ? avatarAim() : Vector3();
    // A bow aims at the aim point itself. Other weapons aim at the middle of the target's body,
    // and only if the aim point lies no farther from it than the body's radius.
    Vector3 to = aim;
    if (record().weaponClass != bowClass) {
        to = other->position() + Vector3(0.0f, 0.0f, other->bodyHeight() * 0.5f);
        if ((aim - to).length() > other->bodyRadius())
            return 0.0f;
    }
    const Vector3 d = to - from;
    const float flat = std::sqrt(d.x * d.x + d.y * d.y);
    // The angle is measured without sign, so the 1 degree threshold and the 45 degree cap work
    // alike up and down. A point 100 away and 50 higher gives about 26.6; 50 lower gives -26.6.
    float pitch = std::atan2(std::fabs(d.z), flat) * 180.0f / avatarcombatant::Pi;
    if (pitch < 1.0f)
        return 0.0f;
    pitch = std::min(pitch, avatarcombatant::MaxPitch);
    return from.z < to.z ? pitch : -pitch;
}

bool AvatarCombatant::playAttackShout()
{
    const int weaponClass = record().weaponClass;
    if (weaponClass == bareClass) {
        // Bare hands shout on each attack, with the voice picked by the attack index.
        static constexpr const char* Shouts[] = {"Attack 2", "Attack 3", "Attack 4", "Attack 5"};
        if (attackIndex >= 0 && attackIndex <= 3)
            playVoice(Shouts[attackIndex]);
        return true;
    }
    if (weaponClass == bowClass)
        return false;
    // Other weapons shout only when the draw from 0 to 5 comes out as 5. The bow is excluded
    // above, because attack() plays its own voice for it.
    return randomInRange(0, 5) == 5 && HumanoidCombatant::playAttackShout();
}

// The player character's own death: its body stays solid and unfaded, nothing is scattered on it.
void AvatarCombatant::die()
{
    removeTrail(weaponTrail);
    removeTrail(bloodTrail);
    trailSettings.fill(0);
    if (avatarControl)
        avatarControl->stopAvatar(false);
    const int animation = randomInRange(0, 1) == 0 ? avatarcombatant::DeathAnimations[0] : avatarcombatant::DeathAnimations[1];
    currentAnimation = animation;
    QOMovementCon* c = controller();
    std::uint32_t flags = 0;
    getAnimationFlags(animation, flags);
    // The movement controller gives up the body only for an animation flagged as holding it.
    if (c && (flags & avatarcombatant::HoldsBody)) {
        c->beginAnimationOverride();
        c->resetCommands(false);
    }
    // The death animation is played directly on the animation controller with both channels locked
    // and no blending; it is skipped when there is no controller or model.
    if (QOAnimCon* anim = c && c->getModel() ? c->getModel()->animController : nullptr) {
        AnimRequest request;
        request.animationId = animation;
        request.rotationBlend = 0;
        request.translationBlend = 0;
        request.lockFlags = avatarcombatant::BothChannels;
        anim->playAnimation(request);
    }
    logMessage("avatar: died, animation %d", animation);
    playVoice("Death - Normal");
    const Vector3 model = c ? c->getMeshPositionRef() : position();
    spawnHitEffects(model, model, false, false, 1.0f, 1.0f, 0);
    // Calls Combatant's version by name, so a HumanoidCombatant override would not run.
    Combatant::die();
    AvatarDeathProcess::startOnce();
}

void AvatarCombatant::onKilled()
{
    // Heard only when the draw from 0 to 3 gives 0.
    if (randomInRange(0, 3) == 0)
        playVoice("Victory");
}

void AvatarCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int /*force*/, int kind, int bleed)
{
    if (!(record().flags & NPCFlag::Dead))
        setCastLock(false);
    // Damage breaks off a running cast. The action is reset before the humanoid reaction, so that
    // reaction starts from a body that is no longer casting. The incoming force is replaced with
    // 0.
    if (action == AvatarAction::SpellCast) {
        if (Process* spell = activeSpell())
            spell->terminate();
        activeSpellPid = -1;
        action = HumanoidAction::None;
    }
    HumanoidCombatant::onDamaged(attacker, hitDirection, amount, 0, kind, bleed);
}

void AvatarCombatant::onHitDealt(const Sphere& contact, Combatant* victim, int amount, std::uint32_t types,
                                 int bloodied, int sound)
{
    HumanoidCombatant::onHitDealt(contact, victim, amount, types, bloodied, sound);
    // Each hit on a victim with this state flag costs the avatar itself 1 point through
    // reduceMaxMana.
    if (victim && (victim->record().stateFlags & avatarcombatant::ManaDrinker))
        record().reduceMaxMana(1);
}

void AvatarCombatant::onHitBlocked(const Sphere& contact, std::uint32_t value)
{
    HumanoidCombatant::onHitBlocked(contact, value);
    // A blocked hit ends the held attack or drops a queued follow-up, as continueAttack does for
    // the player.
    continueAttack();
}

bool AvatarCombatant::isInContactWith(const Combatant& other) const
{
    static constexpr int UntouchableSearchType = 185;
    const Item* body = other.bodyItem();
    const Type* type = body ? Type::get(body->type()) : nullptr;
    // Bodies of this base type are never in contact, whatever their position. A body without an
    // item or type goes on to the ordinary test.
    if (type && type->baseType == UntouchableSearchType)
        return false;
    return Combatant::isInContactWith(other);
}

Process* AvatarCombatant::activeSpell() const
{
    // The process is looked up by pid at each use, so no pointer to an ended spell is kept.
    return activeSpellPid >= 0 ? getProcess(activeSpellPid) : nullptr;
}

// Picks the target in a fixed order: the avatar's own body for a self spell, then the combat
// target if it is live and has the InFastArea flag, then the item selected by the camera. It can
// return null.
Item* AvatarCombatant::findSpellTarget(std::int32_t spell) const
{
    const std::int32_t mode = services.spellTargetMode ? services.spellTargetMode(spell) : 0;
    if (mode == selfTargetMode)
        return bodyItem();
    if (combatSystem)
        if (Item* item = combatSystem->getTargetItem(); Item::isLive(item) && (item->flags() & avatarcombatant::InFastArea))
            return item;
    return services.selectedItem ? services.selectedItem() : nullptr;
}

void AvatarCombatant::beginSpellAim(std::int32_t spell, std::int32_t flags)
{
    if (controllerBusy())
        return;
    // startRequest runs only while action is None, so an aim already under way is ended here to
    // let the new request start.
    if (action == AvatarAction::SpellAim)
        action = HumanoidAction::None;
    spellId = spell;
    spellFlags = flags;
    actionStep = AvatarRequest::AimSpell;
    const std::int32_t mode = services.spellTargetMode ? services.spellTargetMode(spell) : 0;
    if (mode != selfTargetMode && services.beginTargeting)
        services.beginTargeting(mode);
    if ((flags & avatarcombatant::SpellEventType) && services.pokeTopGump)
        services.pokeTopGump();
}

// Takes back an aim, whether filed or under way. A cast already running keeps its SpellCast action
// and its process. The cast lock of a dead avatar is left as it is.
void AvatarCombatant::cancelSpellAim()
{
    spellId = -1;
    spellFlags = 0;
    if (actionStep == AvatarRequest::AimSpell || actionStep == AvatarRequest::Casting)
        actionStep = 0;
    if (action == AvatarAction::SpellAim)
        action = HumanoidAction::None;
    if (!(record().flags & NPCFlag::Dead))
        setCastLock(false);
}

// Called at each combat step while aiming. A spell that needs a target and has none yet returns
// early, which keeps the aim open and tries again at the next step.
void AvatarCombatant::castAimedSpell()
{
    Item* target = findSpellTarget(spellId);
    const std::int32_t mode = services.spellTargetMode ? services.spellTargetMode(spellId) : 0;
    if (mode != selfTargetMode) {
        if (!target)
            return;
        if (services.endTargeting)
            services.endTargeting();
        setCastLock(true);
    }
    ItemHandle marker;
    const std::uint32_t rowFlags = services.spellRowFlags ? services.spellRowFlags(spellId) : 0;
    // Some spells act on a place: a marker item is created where the target stands and becomes the
    // target instead. A target that is already a marker is used as it is, and if creation fails
    // the original target stays.
    if ((rowFlags & placeMarkerRowFlag) && target && target->type() != placeMarkerType && services.createItemAt) {
        const WorldPoint at = target->getWorldPosition();
        marker = services.createItemAt(placeMarkerType, Vector3(float(at.x), float(at.y), float(at.z)), avatarcombatant::PlaceMarkerFlags);
        if (Item::isLive(marker.get()))
            target = marker.get();
    }
    // Set before the cast, because onCastDone ignores a notice that arrives under another action.
    action = AvatarAction::SpellCast;
    Process* spell = services.castSpell
                         ? services.castSpell(bodyItem(), spellId, target, static_cast<std::uint32_t>(spellFlags))
                         : nullptr;
    activeSpellPid = spell ? spell->getPid() : -1;
    // A refused cast frees the body and the lock at once, as no spell process exists to report its
    // end.
    if (!spell) {
        action = HumanoidAction::None;
        setCastLock(false);
    }
}

void AvatarCombatant::onCastDone(int /*status*/, int /*value*/)
{
    // A cast already broken off by damage has left SpellCast, so a late notice changes nothing.
    if (action != AvatarAction::SpellCast)
        return;
    action = HumanoidAction::None;
    activeSpellPid = -1;
    // If another spell was aimed during the cast, beginSpellAim has already stored its id and
    // flags, so they must survive the end of the old one.
    if (actionStep != AvatarRequest::AimSpell) {
        spellId = -1;
        spellFlags = 0;
    }
    setCastLock(false);
}

void AvatarCombatant::dispelOwnSpell()
{
    // The spell in hand is cancelled only if it is the one being dispelled and its process still
    // runs; active spells with that id are ended in either case.
    if (activeSpell() && spellId == ownDispelledSpell)
        cancelSpellAim();
    if (services.endActiveSpells)
        services.endActiveSpells(bodyItem(), ownDispelledSpell);
}
