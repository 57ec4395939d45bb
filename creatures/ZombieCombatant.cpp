/*
 * Runs a slow melee creature that splits into two smaller ones when it dies. action says what it
 * is doing now and blocks new deeds until a clip or walk ends; intent says what the next
 * combatStep has to do. A step turns toward the target, walks up or sets StrikeDue, and a
 * following step strikes. Death plays a collapse first, and its end sets FallApart, so the split
 * is made by the next step and not inside the animation callback.
 */
#include "creatures/ZombieCombatant.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/BeastSupport.h"
#include "creatures/Movesys.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/ZombieMovementController.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemProcess.h"
#include "world/ItemProcessLookup.h"

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float StrikeFacing = 10.0f * Pi / 180.0f;
constexpr std::uint32_t ControllerLock = 0x2;
constexpr int PathfinderKinds[] = {1, 17};

template <typename T> bool put(const T& value, std::FILE* stream)
{
    return SaveStream::write(&value, sizeof value, 1, stream) == 1;
}
template <typename T> bool get(T& value, std::FILE* stream)
{
    return SaveStream::read(&value, sizeof value, 1, stream) == 1;
}

} // namespace

// Creature types 47 and 48 are the parts a whole zombie splits into, each with its own clips;
// other types use the whole zombie's set.
ZombieCombatant::Clips ZombieCombatant::clipsFor(int creatureType)
{
    switch (creatureType) {
    case 47:
        return {876, 878, 877};
    case 48:
        return {882, 884, 883};
    default:
        return {873, 875, CollapseAnimation};
    }
}

// A controller of another class, or none, fails the cast and keeps its own travel clips.
ZombieCombatant::ZombieCombatant(int npc) : Combatant(npc)
{
    if (auto* c = dynamic_cast<ZombieMovementController*>(controller()))
        c->setTravelAnimationsForCreature(record().creatureType);
}

bool ZombieCombatant::isPart() const
{
    return record().creatureType == 47 || record().creatureType == 48;
}

// A clip that locks the controller's channel first takes over from movement and drops pending
// commands. On failure currentAnimation becomes -1, so the end of an older clip cannot match it in
// onAnimEnd.
bool ZombieCombatant::playZombieClip(int animation, bool contact, bool end, bool loop)
{
    std::uint32_t lock = 0;
    getAnimationFlags(animation, lock);
    QOMovementCon* c = controller();
    if (c && (lock & ControllerLock)) {
        c->beginAnimationOverride();
        c->resetCommands(false);
    }
    currentAnimation = animation;
    beast::Clip clip;
    clip.animation = animation;
    clip.blendMs = 250;
    clip.lockFlags = lock;
    clip.contact = contact;
    clip.end = end;
    clip.loop = loop;
    if (beast::play(*this, clip))
        return true;
    currentAnimation = -1;
    return false;
}

bool ZombieCombatant::isAttacking() const
{
    return action == Attacking || Combatant::isAttacking();
}

bool ZombieCombatant::controllerBusy() const
{
    return action == ControllerBusy || Combatant::controllerBusy();
}

bool ZombieCombatant::isPathing() const
{
    return action == Walking || Combatant::isPathing();
}

// Being free needs both this class and the base to agree, while for the three busy tests above
// either one is enough.
bool ZombieCombatant::isFree() const
{
    return action == Free && Combatant::isFree();
}

// Walking is set before the base call, so if the walk ends within that call, the action
// resetAttacks sets is not overwritten.
bool ZombieCombatant::moveToPoint(const Vector3& point, float stepDistance, std::int32_t callbackValue, bool strike,
                                  bool extra)
{
    action = Walking;
    return Combatant::moveToPoint(point, stepDistance, callbackValue, strike, extra);
}

bool ZombieCombatant::approachTarget(int npc, float ignored, std::int32_t callbackValue, bool strike, bool extra)
{
    action = Walking;
    return Combatant::approachTarget(npc, ignored, callbackValue, strike, extra);
}

// Asks the base's controllerBusy by name: the override also answers true while action is
// ControllerBusy, so it would keep that action alive by itself. onMoveDone does the same for the
// same reason.
void ZombieCombatant::resetAttacks(bool count)
{
    Combatant::resetAttacks(count);
    action = Combatant::controllerBusy() ? ControllerBusy : Free;
}

void ZombieCombatant::onMoveDone(int /*value1*/, int /*value2*/, int /*extra*/)
{
    if (action == ControllerBusy && !Combatant::controllerBusy())
        action = Free;
}

// The blow lands at the contact marker of this type's attack clip; attack only starts the clip.
void ZombieCombatant::onAnimContact(int animation, int /*marker*/)
{
    if (animation == clipsFor(record().creatureType).attack && combatSystem)
        combatSystem->strike(*this, StrikeKind);
}

// The override is kept while the Dead flag is set. Only the clip that is still current frees the
// zombie, so a late end from a replaced clip changes nothing, and Dying is never turned back into
// Free here.
void ZombieCombatant::onAnimEnd(int animation)
{
    if (!(record().flags & NPCFlag::Dead))
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
    if (!isPart() && animation == CollapseAnimation)
        intent = FallApart;
    if (animation == currentAnimation) {
        currentAnimation = -1;
        if (action != Dying)
            action = Free;
    }
}

bool ZombieCombatant::combatStep(std::uint32_t frameStep)
{
    // Comes before the stun and target tests, so a collapsed zombie splits even when stunned or
    // without a target.
    if (!isPart() && intent == FallApart) {
        fallApart();
        return false;
    }
    if (!tickStun(frameStep))
        return false;
    const std::int32_t remembered = target;
    if (!decideAction(true, true)) {
        clearTargets();
        disengage();
        return false;
    }
    if (target != remembered)
        playCreatureSound(CreatureSound::Notice);
    // The time between strikes runs down only in steps that have a target and no stun. It may pass
    // below zero: 10 ms left and a 16 ms step give -6, which canStrike accepts as it asks for less
    // than 1.
    if (attackTimer > 0)
        attackTimer -= static_cast<std::int32_t>(std::min<std::uint32_t>(frameStep, 0x7fffffff));
    if (isFree() && intent == StrikeDue)
        attack();
    else if (action == Free && isFree())
        pursue();
    return false;
}

// Facing comes first, so within 10 degrees is a condition for both striking and walking. In reach
// but not yet allowed to strike, the zombie stands and waits.
void ZombieCombatant::pursue()
{
    const float d = distanceTo(target, true, true);
    if (!isFacing(target, StrikeFacing))
        turnToward(target);
    else if (canStrike(d))
        intent = StrikeDue;
    else if (d > strikeDistance)
        approachTarget(target, 0.0f, 0, false, false);
}

// Sight is tested only when scanCooldown has run out, and the cooldown is reloaded whether or not
// the target was seen. This limits how often canSee runs.
bool ZombieCombatant::canStrike(float distance)
{
    if (scanCooldown > 0)
        return false;
    const bool sees = canSee(target);
    scanCooldown = scanReload;
    if (!sees || controllerBusy() || isPathing() || isAttacking())
        return false;
    return attackTimer < 1 && distance <= strikeDistance;
}

void ZombieCombatant::attack()
{
    Combatant::attack();
    // The next strike is 2 to 4 s away, counted from the start of this one.
    attackTimer = randomInRange(2000, 4000);
    if (Combatant* prey = combatSystem ? combatSystem->getCombatant(target) : nullptr)
        prey->onAttackedBy(this);
    // A strike or reaction whose clip cannot play leaves the zombie free again at once.
    action = playZombieClip(clipsFor(record().creatureType).attack, true, true, true) ? Attacking : Free;
    intent = None;
    playCreatureSound(CreatureSound::Attack);
}

void ZombieCombatant::react()
{
    playCreatureSound(CreatureSound::GetHit);
    // A strike that was due is dropped and must be earned again through pursue.
    intent = None;
    action = playZombieClip(clipsFor(record().creatureType).hit, true, true, true) ? HitReaction : Free;
}

void ZombieCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // A blow the roll lets pass still stuns a zombie the avatar has not attacked.
    const bool upright = action != Dying && !isPathing();
    // With attackedByAvatar set, a walking zombie does not react. A standing one reacts to a blow
    // with a nonzero value, and otherwise on a roll of 50 or more: 73 reacts, 20 does not.
    const bool reacts = (upright && (value != 0 || randomInRange(0, 100) >= 50)) || !attackedByAvatar;
    if (reacts)
        react();
    noteAttacker(attacker);
}

// Ends the body's processes of both listed kinds, then starts the collapse. Combatant::die is not
// called here but at the end of fallApart.
void ZombieCombatant::die()
{
    if (Item* body = bodyItem())
        for (int kind : PathfinderKinds)
            if (ItemProcess* walk = findItemProcess(body, kind))
                walk->terminate();
    action = Dying;
    playCreatureSound(CreatureSound::DeathNormal);
    // Without a collapse to wait for, it falls apart at the next step.
    if (!playZombieClip(CollapseAnimation, true, true, false))
        intent = FallApart;
}

// Clearing intent first keeps the next step from coming back here, and splitDone, which is saved,
// keeps a reloaded zombie from splitting twice.
void ZombieCombatant::fallApart()
{
    intent = None;
    if (splitDone)
        return;
    const Combatant* prey = combatSystem && target != -1 ? combatSystem->getCombatant(target) : nullptr;
    Item* preyBody = prey ? prey->bodyItem() : nullptr;
    Item* body = bodyItem();
    QOMovementCon* own = controller();
    const Vector3 p = own ? own->getMeshPositionRef() : position();
    const Quaternion o = body ? body->getOrientation() : Quaternion::identity;
    // The body stops being solid before the parts appear, because they are created solid at the
    // same point.
    if (body)
        body->setFlagWord(body->flags() & ~Item::flagSolid);
    for (int type : {FirstPartType, SecondPartType}) {
        Item* part = createItemAt(type, WorldPoint(p), o, 0).get();
        // A part that cannot be created is skipped; the other part and the death still go ahead.
        if (!part)
            continue;
        part->setFlagWord(part->flags() | Item::flagSolid);
        if (QOMovementCon* con = movementControllerOf(part))
            con->cacheIn(p, con->getYaw(), false);
        if (preyBody)
            CreatureSpellCaster::castSpell(part, CharmSpell, preyBody, 1, -1, 0);
    }
    Combatant::die();
    record().stateFlags |= NPCStateFlag::DestroyBodyWithCombatant;
    splitDone = 1;
}

// Range checks for values from a save: action must lie from Free up to but not including
// ActionCount, and anything else becomes Free. An unknown intent becomes None.
void ZombieCombatant::sanitise()
{
    if (action < Free || action >= ActionCount) {
        logMessage("ZombieCombatant: NPC %d loaded action %d", npcIndex, action);
        action = Free;
    }
    if (intent != None && intent != StrikeDue && intent != FallApart) {
        logMessage("ZombieCombatant: NPC %d loaded intent %d", npcIndex, intent);
        intent = None;
    }
}

// The base record comes first, then the version; load reads in the same order.
bool ZombieCombatant::save(std::FILE* stream) const
{
    return Combatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::writeI32(attackTimer, stream) && put(splitDone, stream) &&
           SaveStream::writeI32(action, stream) && SaveStream::writeI32(intent, stream);
}

// Version 1 holds only the attack timer, so such a zombie loads as unsplit, Free and without
// intent. The members set here stay untouched if a read fails, though the base part has been
// loaded by then.
bool ZombieCombatant::load(std::FILE* stream)
{
    if (!Combatant::load(stream))
        return false;
    std::int32_t version = 0, timer = 0, loadedAction = Free, loadedIntent = None;
    std::uint8_t split = 0;
    if (!SaveStream::readI32(version, stream) || version < 1 || version > saveVersion ||
        !SaveStream::readI32(timer, stream))
        return false;
    if (version >= 2 && !(get(split, stream) && SaveStream::readI32(loadedAction, stream) &&
                          SaveStream::readI32(loadedIntent, stream)))
        return false;
    attackTimer = timer;
    splitDone = split;
    action = loadedAction;
    intent = loadedIntent;
    sanitise();
    return true;
}
