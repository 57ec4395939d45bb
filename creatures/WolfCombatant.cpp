/*
 * Drives a beast's behaviour as a state machine held back by three gates: animationDone, moveDone
 * and waitDone. Each combatStep checks for a target, runs the stun and rest timers and, with the
 * gates open, lets chooseState pick a state from the current one and actOn carry it out. Actions
 * close gates by starting a clip, a move or a wait; onAnimEnd, onMoveDone, resetAttacks and
 * waitCheck open them again. Damage comes from the clip's contact marker in onAnimContact, not
 * from the call that starts the bite.
 */
#include "creatures/WolfCombatant.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/BeastSupport.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
// Radians in one degree: multiplying gives radians, so ChaseFacing is about 0.2618, and dividing
// gives degrees back, as turnAnimationFor does.
constexpr float Degrees = Pi / 180.0f;
constexpr float ChaseFacing = 15.0f * Degrees;
constexpr float BiteFacing = 20.0f * Degrees;
constexpr float RunFrom = 192.0f;
constexpr std::uint32_t BothChannels = 3;

// Copies the raw bytes of value, so the size of its type is part of the save format.
template <typename T> bool put(const T& value, std::FILE* stream)
{
    return SaveStream::write(&value, sizeof value, 1, stream) == 1;
}
template <typename T> bool get(T& value, std::FILE* stream)
{
    return SaveStream::read(&value, sizeof value, 1, stream) == 1;
}

} // namespace

WolfCombatant::WolfCombatant(int npc) : Combatant(npc) {}

float WolfCombatant::edgeDistance() const
{
    return distanceTo(target, true, true);
}

bool WolfCombatant::turning() const
{
    const QOMovementCon* c = controller();
    return c && (c->state() & QOMovementCon::Turning);
}

void WolfCombatant::waitFor(std::uint32_t ms)
{
    waitDuration = ms;
    waitStart = beast::now();
    waitDone = 0;
}

// A wait of 1000 ms begun at 5000 still holds at 6000 and ends at the first check after that.
// wolfStep and updateIdle call this when they could not act; otherwise waitDone would stay 0.
void WolfCombatant::waitCheck()
{
    if (beast::now() - waitStart > waitDuration) {
        waitDone = 1;
        waitDuration = 0;
    }
}

// currentAnimation changes only if the clip starts. The result also stays in clipStarted for
// awaitClip, so that call has to follow this one.
bool WolfCombatant::playWolfClip(std::int32_t animation, int blendMs, bool locked)
{
    beast::Clip clip;
    clip.animation = animation;
    clip.blendMs = blendMs;
    clip.lockFlags = locked ? BothChannels : 0;
    clipStarted = beast::play(*this, clip);
    if (clipStarted)
        currentAnimation = animation;
    return clipStarted;
}

void WolfCombatant::awaitClip()
{
    if (clipStarted)
        animationDone = 0;
    else
        waitFor(MissingClipMs);
    clipStarted = false;
}

// After a false result chase and bite give up for this step. No done flag was cleared, so a later
// step chooses again and retries once the turn is over.
bool WolfCombatant::faceTarget(float tolerance)
{
    if (isFacing(target, tolerance))
        return true;
    facePoint = getTargetPosition();
    if (QOMovementCon* c = controller())
        c->facePoint(facePoint, turnAnimationFor(facePoint));
    return false;
}

void WolfCombatant::wolfReset()
{
    animationDone = moveDone = waitDone = 1;
    previousState = currentState = nextState = Idle;
    targetInRange = nearHome = 0;
    facePoint = Vector3();
    attackAnimation = BiteAnimation;
    attackNumber = 6;
    waitDuration = waitStart = restDeadline = 0;
    lastMoveKind = lastMoveBlocked = 0;
    backedOff = 0;
    walkReached = 0;
    homePosition = position();
    attackRange = 5;
    homeRange = 1600;
    NPCRecord& npc = record();
    // A record without a sight range gets the default written into it, so it also holds 448
    // afterwards.
    if (npc.sightRange == 0)
        npc.sightRange = DefaultNoticeRange;
    noticeRange = npc.sightRange;
    savedNoticeRange = 0;
    noticeWideningLeft = 0;
    reach_ = 52.5f;
    engaged = 0;
    leavesBloodPools = 1;
    deathSplatScale = 0.85f;
    poolScale = 0.85f;
    leavesStain = 0;
    if (QOMovementCon* c = controller()) {
        c->setWalkingTurnTolerance(0.0f);
        c->setCylinder(35.0f, 50.0f);
    }
}

void WolfCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    wolfReset();
}

// With 10 ms left and a 16 ms step the count falls to -6, is set to 0, and the range from before
// the hit returns. The cap on frameStep keeps a huge value from turning negative in the cast and
// lengthening the widening.
void WolfCombatant::tickWidening(std::uint32_t frameStep)
{
    if (noticeWideningLeft <= 0)
        return;
    noticeWideningLeft -= static_cast<std::int32_t>(std::min<std::uint32_t>(frameStep, 0x7fffffff));
    if (noticeWideningLeft < 1) {
        noticeWideningLeft = 0;
        noticeRange = savedNoticeRange;
    }
}

// A restDeadline of 0 means no rest is running. The first step with the attacks exhausted sets it
// to now + 5000; the first step at or past it clears attackCount and enters Notice, from which
// chooseState goes to Chase. The signed difference keeps the test right when the millisecond clock
// wraps.
void WolfCombatant::tickRest()
{
    if (!attacksExhausted())
        return;
    const std::uint32_t now = beast::now();
    if (restDeadline == 0) {
        restDeadline = now + RestMs;
    } else if (static_cast<std::int32_t>(now - restDeadline) >= 0) {
        restDeadline = 0;
        attackCount = 0;
        currentState = Notice;
    }
}

bool WolfCombatant::chooseWhenReady()
{
    if (!(animationDone && moveDone && waitDone))
        return false;
    // A blocked move stops the choice that meets it; the next step chooses again.
    if (lastMoveBlocked != 0) {
        lastMoveBlocked = 0;
        return false;
    }
    // chooseState reads currentState as the state being left, so the new state is stored only
    // after it returns.
    previousState = currentState;
    currentState = nextState = chooseState();
    actOn(currentState);
    return true;
}

void WolfCombatant::actOn(std::int32_t state)
{
    QOMovementCon* c = controller();
    switch (state) {
    case Idle:
        actIdle();
        break;
    case Notice:
        noticeTarget();
        break;
    case Threaten:
        // With the attacks exhausted the wolf may just stand for 1 to 2.5 s. Of the two branches
        // only the snarl clears backedOff, which allows another step back in bite.
        if (attacksExhausted() && beast::chance(3)) {
            waitFor(static_cast<std::uint32_t>(randomInRange(1000, 2500)));
        } else {
            threaten();
            awaitClip();
            backedOff = 0;
        }
        break;
    case Chase:
        chase();
        break;
    case Attack:
        attack();
        break;
    case TerritoryEdge:
        playIdleA();
        awaitClip();
        break;
    // If a turn toward home begins, goHome returns at once and the walk starts on a later pass
    // through this state.
    case GoHome:
        if (c)
            c->facePoint(homePosition, turnAnimationFor(homePosition));
        goHome();
        break;
    case Dead:
        if (c)
            c->clearDoneCallback();
        moveDone = 0;
        break;
    default:
        logMessage("WolfCombatant: NPC %d has no state %d", npcIndex, state);
        break;
    }
}

// The widening runs down even without a target or during a stun, while the rest and the choice
// wait until decideAction accepts a target and stun, controller and path leave the wolf free.
// Losing the target drops the machine to Idle, the one state in which updateIdle acts.
bool WolfCombatant::wolfStep(std::uint32_t frameStep, bool widening)
{
    if (widening)
        tickWidening(frameStep);
    if (!decideAction(true, true)) {
        currentState = Idle;
        clearTargets();
        if (engaged)
            disengage();
        return false;
    }
    if (!tickStun(frameStep) || controllerBusy() || isPathing())
        return false;
    tickRest();
    if (!chooseWhenReady())
        waitCheck();
    return false;
}

bool WolfCombatant::combatStep(std::uint32_t frameStep)
{
    return wolfStep(frameStep, true);
}

// Asks for the clip and wait gates but not for moveDone, so an unfinished wander does not hold
// back the next idle action.
void WolfCombatant::updateIdle()
{
    if (currentState != Idle)
        return;
    if (animationDone && waitDone)
        actIdle();
    else
        waitCheck();
}

// Measures the situation once, then applies the case for currentState. Sight is tested only in
// reach; elsewhere seen is true without effect, because bite needs both. An unknown state is
// logged and becomes Idle.
std::int32_t WolfCombatant::chooseState()
{
    const float d = edgeDistance();
    // A chase ends against its target, where its last stride left the wolf: that may be a few units
    // beyond the bite range, and the target is in reach all the same.
    const bool chaseReached = currentState == Chase && walkReached;
    walkReached = 0;
    // With an attackRange of 5, a chase that ended 7 units away counts as in reach; the same 7
    // units met from Threaten do not.
    targetInRange = d < static_cast<float>(attackRange) || chaseReached;
    const bool seen = targetInRange ? canSee(target) : true;
    nearHome = isNearAnchor(static_cast<float>(homeRange));
    const bool exhausted = attacksExhausted();
    const bool bite = targetInRange && seen;
    std::int32_t next = Idle;
    switch (currentState) {
    // The order of the tests is the priority: being too far from home outweighs the target, and
    // exhausted attacks outweigh a target within reach.
    case Idle:
        if (!nearHome)
            next = GoHome;
        else if (exhausted)
            next = Threaten;
        else if (bite)
            next = Attack;
        else if (isTargetWithin(static_cast<float>(noticeRange)))
            next = Notice;
        break;
    case Notice:
        next = Chase;
        break;
    case Threaten:
        next = bite ? Attack : exhausted ? Threaten : Chase;
        break;
    case Chase:
        if (!nearHome)
            next = TerritoryEdge;
        else if (bite)
            next = Attack;
        else if (!exhausted && beast::chance(2) && !backedOff)
            next = Chase;
        else
            next = Threaten;
        break;
    case Attack:
        next = !bite ? Chase : nearHome ? Attack : GoHome;
        break;
    case TerritoryEdge:
        next = nearHome ? Chase : GoHome;
        break;
    // Arriving is stricter than leaving: the wolf turns back beyond 1600 but idles again only
    // within 192. At 1000 it keeps walking, so it does not flip between the two states at the
    // border.
    case GoHome:
        if (isNearAnchor(HomeArrive))
            next = Idle;
        else if (exhausted)
            next = targetInRange ? Attack : Threaten;
        else
            next = GoHome;
        break;
    case Dead:
        next = Dead;
        break;
    default:
        logMessage("WolfCombatant: NPC %d chose from unknown state %d", npcIndex, currentState);
        break;
    }
    nextState = next;
    return next;
}

void WolfCombatant::actIdle()
{
    if (beast::chance(3)) {
        if (!attacksExhausted() && beast::chance(2)) {
            wander(100.0f, 200.0f, 0, true);
            moveDone = 0;
        }
        waitFor(static_cast<std::uint32_t>(randomInRange(2000, 3000)));
        return;
    }
    if (beast::chance(3)) {
        if (beast::chance(2))
            playIdleC();
        else
            playIdleB();
    } else {
        playIdleA();
    }
    awaitClip();
}

void WolfCombatant::noticeTarget()
{
    playCreatureSound(CreatureSound::Attack);
    chase();
}

// Approaches only once the target is within 15 degrees; until then a pass just turns. moveDone is
// left alone, so it is wolfStep's isPathing test that holds back the next choice during the
// approach. walkReached is cleared first, so a later 1 belongs to this walk.
void WolfCombatant::chase()
{
    if (turning() || !faceTarget(ChaseFacing))
        return;
    if (!attacksExhausted()) {
        const float d = edgeDistance();
        walkReached = 0;
        approachTarget(target, -1.0f, d > RunFrom ? 1 : 0, false, false);
    }
}

void WolfCombatant::attack()
{
    Combatant::attack();
    bite();
}

void WolfCombatant::bite()
{
    if (turning() || !faceTarget(BiteFacing))
        return;
    if (beast::chance(2)) {
        if (QOMovementCon* c = controller())
            c->resetCommands(false);
        playWolfClip(attackAnimation);
        playCreatureSound(CreatureSound::Attack);
        awaitClip();
        // There is one wait timer, so this replaces the 1000 ms that awaitClip sets when the clip
        // did not start. When it did start, both its end and these 1.2 s must pass.
        waitFor(1200);
    } else if (beast::chance(2) && !backedOff) {
        if (QOMovementCon* c = controller())
            c->moveBackward(-1, 0);
        playCreatureSound(CreatureSound::Threaten);
        moveDone = 0;
        waitFor(static_cast<std::uint32_t>(randomInRange(1000, 2000)));
        backedOff = 1;
    } else {
        waitFor(650);
    }
}

void WolfCombatant::threaten()
{
    if (!turning())
        faceTarget(BiteFacing);
    playCreatureSound(CreatureSound::Attack);
    playWolfClip(SnarlAnimation);
}

void WolfCombatant::goHome()
{
    if (turning() || attacksExhausted())
        return;
    moveDone = 0;
    moveToPoint(homePosition, HomeArrive, 1, false, false);
}

void WolfCombatant::playIdleA()
{
    playWolfClip(HowlAnimation);
}

void WolfCombatant::playIdleB()
{
    playWolfClip(783);
}

void WolfCombatant::playIdleC()
{
    playWolfClip(818);
}

// Differences of up to 45 degrees either way need no clip. A bearing of 100 and a yaw of 40
// degrees differ by 60, which gives 950; a bearing of 150 differs by 110 and gives 953. The
// controller's yaw is used before the combatant's own.
std::int32_t WolfCombatant::turnAnimationFor(const Vector3& point)
{
    float a = bearingToPoint(point);
    if (a < 0.0f)
        a += 2.0f * Pi;
    const QOMovementCon* c = controller();
    const float y = c ? c->getYaw() : yaw();
    float diff = a - y;
    if (diff > Pi)
        diff -= 2.0f * Pi;
    const float degrees = diff / Degrees;
    if (degrees > 90.0f)
        return 953;
    if (degrees > 45.0f)
        return 950;
    if (degrees < -90.0f)
        return 951;
    if (degrees < -45.0f)
        return 949;
    return -1;
}

void WolfCombatant::playDeath()
{
    playCreatureSound(CreatureSound::DeathNormal);
    playWolfClip(beast::chance(2) ? 775 : 776);
    beast::fadeCorpse(*this);
    scatterRemains(Vector3());
    Combatant::die();
}

// The state is set before the virtual playDeath, so an override already finds the wolf Dead.
void WolfCombatant::die()
{
    currentState = Dead;
    playDeath();
}

// The range is saved and widened only while no widening runs, so further hits renew the 20 s
// without stacking. From 448, an attacker measured 600 units away raises it to 900, one at 200
// leaves it unchanged, and a hit without an attacker gives 1792.
void WolfCombatant::wolfReaction(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    if (noticeWideningLeft == 0) {
        savedNoticeRange = noticeRange;
        if (attacker)
            noticeRange = std::max(noticeRange,
                                   static_cast<std::int32_t>(1.5f * distanceTo(attacker->npcIndex, false, true)));
        else
            noticeRange *= 4;
    }
    noticeWideningLeft = WideningMs;
    playCreatureSound(CreatureSound::GetHit);
    bool react = true;
    if (value == 0 && beast::chance(2) && attackedByAvatar)
        react = false;
    if (react) {
        // Indexed by hitDirection: 0 plays 778 and 1 plays 777. A direction outside 0 to 3 plays
        // no clip.
        static constexpr std::int32_t hits[4] = {778, 777, 779, 780};
        if (hitDirection >= 0 && hitDirection < 4)
            playWolfClip(hits[hitDirection]);
    }
    noteAttacker(attacker);
}

void WolfCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    wolfReaction(attacker, hitDirection, amount, value, kind, bleed);
}

// A bite cut short before its contact marker never reaches strike. Contact also clears
// attackCount, the same reset that ends a rest.
void WolfCombatant::onAnimContact(int animation, int marker)
{
    if (animation == BiteAnimation || animation == 955 || animation == 956) {
        if (combatSystem)
            combatSystem->strike(*this, attackNumber);
        attackCount = 0;
    } else if (animation == HowlAnimation && marker == 1) {
        playCreatureSound(CreatureSound::Notice);
    }
}

void WolfCombatant::onAnimEnd(int /*animation*/)
{
    animationDone = 1;
    if (QOMovementCon* c = controller())
        c->endAnimationOverride();
}

void WolfCombatant::resetAttacks(bool count)
{
    Combatant::resetAttacks(count);
    moveDone = 1;
    // Called as a walk ends; count is set when it did not reach its goal.
    walkReached = count ? 0 : 1;
}

// A blocked move still counts as done, but makes chooseWhenReady skip one choice.
void WolfCombatant::onMoveDone(int /*travelType*/, int movement, int blocked)
{
    moveDone = 1;
    lastMoveKind = movement;
    lastMoveBlocked = blocked;
}

// The order of the writes is the format, with the base record last; readWolfRecord must follow it.
// A new field needs a higher saveVersion and a version test there.
bool WolfCombatant::writeWolfRecord(std::FILE* stream) const
{
    return SaveStream::writeI32(saveVersion, stream) && SaveStream::writeI32(previousState, stream) &&
           SaveStream::writeI32(currentState, stream) && SaveStream::writeI32(nextState, stream) &&
           SaveStream::writeI32(attackRange, stream) && SaveStream::writeI32(homeRange, stream) &&
           SaveStream::writeI32(noticeRange, stream) && put(animationDone, stream) && put(moveDone, stream) &&
           put(waitDone, stream) && SaveStream::writeI32(savedNoticeRange, stream) &&
           SaveStream::writeI32(noticeWideningLeft, stream) && Combatant::save(stream);
}

// The wolf's own members are set only after everything, the base record included, has been read,
// so a failed load leaves them as they were. Version 1 holds states and ranges, 2 adds the done
// flags, 3 the widening. Older records get open gates and no widening.
bool WolfCombatant::readWolfRecord(std::FILE* stream)
{
    std::int32_t version = 0;
    if (!SaveStream::readI32(version, stream) || version < 1 || version > saveVersion)
        return false;
    std::int32_t states[3] = {}, ranges[3] = {};
    std::uint8_t done[3] = {1, 1, 1};
    std::int32_t saved = 0, widening = 0;
    bool ok = true;
    for (std::int32_t& s : states)
        ok = ok && SaveStream::readI32(s, stream);
    for (std::int32_t& r : ranges)
        ok = ok && SaveStream::readI32(r, stream);
    if (version >= 2)
        for (std::uint8_t& d : done)
            ok = ok && get(d, stream);
    if (version >= 3)
        ok = ok && SaveStream::readI32(saved, stream) && SaveStream::readI32(widening, stream);
    if (!ok || !Combatant::load(stream))
        return false;
    // A state outside the machine is never carried out: the wolf idles.
    for (std::int32_t& s : states)
        if (s < Idle || s > Dead) {
            logMessage("WolfCombatant: NPC %d loaded state %d", npcIndex, s);
            s = Idle;
        }
    previousState = states[0];
    currentState = states[1];
    nextState = states[2];
    attackRange = ranges[0];
    homeRange = ranges[1];
    noticeRange = ranges[2];
    animationDone = done[0];
    moveDone = done[1];
    waitDone = done[2];
    savedNoticeRange = saved;
    noticeWideningLeft = widening;
    return true;
}

bool WolfCombatant::save(std::FILE* stream) const
{
    return writeWolfRecord(stream);
}

bool WolfCombatant::load(std::FILE* stream)
{
    return readWolfRecord(stream);
}
