/*
 * Runs the fight of a clawed creature that closes in, pinches, backs off and can shut itself in
 * its shell for some seconds. combatStep() checks in turn for a foe, a stun and the shell, and
 * chooses a new action only when animDone, moveDone and waitDone are all set. Actions that start a
 * clip or a move clear the matching flag, and onAnimEnd() or onMoveDone() sets it again. A shell
 * strike in onDamaged() leads to enterShell(), which swaps clips and resistances until
 * leaveShell() puts them back.
 */
#include "creatures/monsters/CrustyCombatant.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "creatures/monsters/CrustyMovementController.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace {

constexpr int OneClaw = 1024;
constexpr int OtherClaw = 1025;
constexpr int BothClaws = 1026;
constexpr int OneClawStrike = 11;
constexpr int OtherClawStrike = 10;
// Indexed by hit direction, 0 to 3; onDamaged() plays no clip for a direction outside that range.
constexpr int hitReactions[4] = {1035, 1034, 1036, 1037};

} // namespace

CrustyCombatant::CrustyCombatant(int npc) : MonsterCombatant(npc) {}

// Null when the controller is of another kind, so callers test it before they switch tables.
CrustyMovementController* CrustyCombatant::crustyController() const
{
    return dynamic_cast<CrustyMovementController*>(controller());
}

void CrustyCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    animDone = moveDone = 1;
    reach_ = bodyRadius() + 5.0f;
    previousAction = action = nextAction = Idle;
    waitLength = waitStart = shellLength = shellStart = 0;
    movedLast = 0;
    farRange = record().sightRange;
    // Cut to a whole number: a sight range of 333 gives 233.1, which is kept as 233.
    midRange = static_cast<std::int32_t>(static_cast<float>(farRange) * 0.7f);
    closeRange = 10;
    bleeds = 0;
    leavesPools = 0;
}

bool CrustyCombatant::combatStep(std::uint32_t frameStep)
{
    // With no fight to be had, targets and engagement are dropped before stun or shell are looked
    // at.
    if (!decideAction(true, true)) {
        action = Idle;
        clearTargets();
        if (engaged)
            disengage();
        return false;
    }
    if (!tickStun(frameStep))
        return false;
    // No action is chosen inside the shell. The step that finds the time up only starts the
    // coming-out clip, and choosing resumes after that clip has ended.
    if (inShell()) {
        if (now() - shellStart >= shellLength)
            leaveShell();
        return false;
    }
    if (animDone && moveDone && waitDone) {
        const std::int32_t chosen = decide();
        nextAction = chosen;
        previousAction = action;
        action = chosen;
        runAction(chosen);
        return true;
    }
    waitRunsOut(waitDone, waitStart, waitLength);
    return false;
}

void CrustyCombatant::runAction(std::int32_t chosen)
{
    switch (chosen) {
    case Idle:
        actIdle();
        break;
    case Scuttle:
        actScuttle();
        break;
    case CloseIn:
        actCloseIn();
        break;
    case Pinch:
        attack();
        break;
    case BackOff:
        actBackOff();
        break;
    // Dead comes here and, with animDone cleared, waits for the end of a clip.
    default:
        animDone = 0;
        break;
    }
}

std::int32_t CrustyCombatant::decide()
{
    // The ranges are nested: at 200 units, with ranges of 10, 233 and 333, near is false while
    // inMid and inFar are true. closingDecision() makes the choice from these flags and the last
    // action.
    const float d = target != -1 ? distanceTo(target, true, true) : 99999.0f;
    const bool near = d < static_cast<float>(closeRange);
    const bool inMid = d < static_cast<float>(midRange);
    const bool inFar = d < static_cast<float>(farRange);
    const bool sees = target != -1 && canSee(target);
    return closingDecision(action, nextAction, near, sees, inMid, inFar, true, "BAD CRUSTY STATE!");
}

void CrustyCombatant::actIdle()
{
    // Three times in four, and always right after a step, the crab stays in place. From standing
    // it therefore steps one time in four, and two idle steps do not follow each other directly.
    if (randomInRange(0, 3) != 0 || movedLast) {
        switch (randomInRange(0, 2)) {
        case 0:
            play(1038);
            animDone = 0;
            break;
        case 1:
            play(1039);
            animDone = 0;
            break;
        default:
            // No clip plays here, so animDone stays set and waitDone alone tracks the pause.
            waitFor(waitDone, waitStart, waitLength, 300, 1200);
            break;
        }
        movedLast = 0;
        return;
    }
    QOMovementCon* c = controller();
    const int step = randomInRange(0, 3);
    if (c) {
        if (step == 0)
            c->moveLeft(-1, 0);
        else if (step == 1)
            c->moveRight(-1, 0);
        else if (step == 2)
            c->moveForward(-1, 0);
        else
            c->moveBackward(-1, 0);
    }
    // Holds back the next choice until onMoveDone() or resetAttacks().
    moveDone = 0;
    movedLast = 1;
    playCreatureSound(CreatureSound::Movement);
}

void CrustyCombatant::actScuttle()
{
    if (QOMovementCon* c = controller())
        c->moveForward(ScuttleAnimation, 0);
    moveDone = 0;
}

void CrustyCombatant::actCloseIn()
{
    closeOnTarget(moveDone);
}

void CrustyCombatant::actBackOff()
{
    stepBack(moveDone);
}

void CrustyCombatant::attack()
{
    Combatant::attack();
    static constexpr int pinches[3] = {OneClaw, OtherClaw, BothClaws};
    // The three pinches are equally likely. The strike itself waits for the clip's contact marker
    // in onAnimContact().
    play(pinches[randomInRange(0, 2)]);
    animDone = 0;
}

void CrustyCombatant::onAnimContact(int animation, int /*marker*/)
{
    auto pinch = [this](int kind) {
        playCreatureSound(CreatureSound::Attack);
        if (combatSystem)
            combatSystem->strike(*this, kind);
    };
    switch (animation) {
    case OneClaw:
        pinch(OneClawStrike);
        break;
    case OtherClaw:
        pinch(OtherClawStrike);
        break;
    // One marker sends both strike kinds, so this clip can hit twice.
    case BothClaws:
        pinch(OtherClawStrike);
        pinch(OneClawStrike);
        break;
    case ScuttleAnimation:
        playCreatureSound(CreatureSound::Reserved0);
        break;
    default:
        break;
    }
}

void CrustyCombatant::onAnimEnd(int /*animation*/)
{
    animDone = 1;
}

void CrustyCombatant::resetAttacks(bool count)
{
    Combatant::resetAttacks(count);
    // Without this, a move under way when the attacks are reset would hold up the next choice
    // until onMoveDone().
    moveDone = 1;
}

void CrustyCombatant::onMoveDone(int /*value1*/, int /*value2*/, int /*extra*/)
{
    moveDone = 1;
}

void CrustyCombatant::enterShell()
{
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
    play(WithdrawAnimation, 1.0f, 0);
    // The wait gets the same span as the shell, so updateIdle(), which does not look at the shell,
    // starts no idle action during it.
    shellLength = waitLength = static_cast<std::uint32_t>(randomInRange(3000, 6000));
    // 0 stands for "not in the shell".
    shellStart = waitStart = now() == 0 ? 1 : now();
    waitDone = 0;
    if (CrustyMovementController* c = crustyController())
        c->useShellTable();
    setIdle(ShellIdle);
    // These resistances stay in force until leaveShell() fetches those of the creature type again.
    copyDamageResistances(resistances, shellResistances());
}

void CrustyCombatant::leaveShell()
{
    play(ComeOutAnimation);
    shellLength = shellStart = 0;
    animDone = 0;
    if (CrustyMovementController* c = crustyController())
        c->useNormalTable();
    setIdle(NormalIdle);
    getDamageResistances(creatureType, resistances);
}

void CrustyCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // Inside the shell a hit still goes through the base above, but it brings no sound, flinch or
    // noted attacker and does not lengthen the stay.
    if (inShell())
        return;
    if (kind == ShellStrikeEffect) {
        enterShell();
        return;
    }
    // Half of the avatar's hits with value 0 pass without sound or flinch; the attacker is still
    // noted.
    if (value == 0 && randomInRange(0, 1) == 0 && attackedByAvatar) {
        noteAttacker(attacker);
        return;
    }
    playCreatureSound(CreatureSound::GetHit);
    if (hitDirection >= 0 && hitDirection < 4)
        play(hitReactions[hitDirection]);
    noteAttacker(attacker);
}

void CrustyCombatant::die()
{
    // Death inside the shell has just the one clip; outside, either is equally likely.
    play(inShell() || randomInRange(0, 1) == 1 ? 1030 : 1029);
    playCreatureSound(CreatureSound::DeathNormal);
    // Cleared before the fade begins, so the body is not solid while it fades.
    setItemFlags(Item::flagSolid, false);
    if (itemFades.fadeOut && bodyItem())
        itemFades.fadeOut(-1, static_cast<std::uint32_t>(corpseFadeTime), bodyItem(),
                          static_cast<std::uint32_t>(corpseFadeParam), 0, 0);
    Combatant::die();
    action = Dead;
}

void CrustyCombatant::updateIdle()
{
    if (animDone && moveDone && waitDone)
        actIdle();
    else
        waitRunsOut(waitDone, waitStart, waitLength);
}

bool CrustyCombatant::save(std::FILE* stream) const
{
    const std::uint32_t shellLeft = inShell() ? remainingOf(shellStart, shellLength) : 0;
    return Combatant::save(stream) && put(stream, recordVersion) && put(stream, animDone) && put(stream, moveDone) &&
           put(stream, waitDone) && put(stream, previousAction) && put(stream, action) && put(stream, nextAction) &&
           put(stream, waitLength) && put(stream, remainingOf(waitStart, waitLength)) && put(stream, shellLength) &&
           put(stream, shellLeft) && put(stream, movedLast) && put(stream, farRange) && put(stream, midRange) &&
           put(stream, closeRange);
}

bool CrustyCombatant::load(std::FILE* stream)
{
    std::int32_t version = 0, previous = 0, current = 0, next = 0, far = 0, mid = 0, close = 0;
    std::uint8_t anim = 0, move = 0, wait = 0, moved = 0;
    std::uint32_t length = 0, remaining = 0, shell = 0, shellLeft = 0;
    if (!Combatant::load(stream))
        return false;
    if (loadedVersion() < firstBaseVersionWithOwnFields) {
        animDone = moveDone = waitDone = 1;
        previousAction = action = nextAction = Idle;
        closeRange = OldRecordCloseRange;
        farRange = OldRecordFarRange;
        midRange = OldRecordMidRange;
        return true;
    }
    if (!get(stream, version) || version < 1 || version > recordVersion ||
        !get(stream, anim) || !get(stream, move) || !get(stream, wait) || !get(stream, previous) ||
        !get(stream, current) || !get(stream, next) || !get(stream, length) || !get(stream, remaining) ||
        !get(stream, shell) || !get(stream, shellLeft) || !get(stream, moved) || !get(stream, far) ||
        !get(stream, mid) || !get(stream, close))
        return false;
    // Reading is complete here, so a record that breaks off earlier leaves the crab's own fields
    // as they were.
    animDone = anim;
    moveDone = move;
    waitDone = wait;
    previousAction = previous;
    action = current;
    nextAction = next;
    waitLength = length;
    waitStart = startFromRemaining(remaining, length);
    shellLength = shell;
    shellStart = 0;
    // A length other than 0 means the crab was saved inside its shell. Its start must not come out
    // as 0, which would count as outside, and the shell's resistances are put on again because the
    // fields read here do not include them.
    if (shell != 0) {
        shellStart = startFromRemaining(shellLeft, shell);
        if (shellStart == 0)
            shellStart = 1;
        copyDamageResistances(resistances, shellResistances());
    }
    movedLast = moved;
    farRange = far;
    midRange = mid;
    closeRange = close;
    return true;
}
