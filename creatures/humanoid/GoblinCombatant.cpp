/*
 * Runs a goblin as a state machine. When the three done flags for clip, move and wait are all set,
 * combatStep asks decideNextState for a state and enterState starts its clip, move or wait,
 * clearing the flags for what it began. The animation and movement callbacks and the elapsed-time
 * check set them again, which opens the next decision. A move that ends with a non-zero finished
 * value skips the decision and puts the goblin straight into circling or wandering.
 */
#include "creatures/humanoid/GoblinCombatant.h"

#include <algorithm>

#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/humanoid/GoblinMovementController.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "platform/win/Time.h"
#include "scene/Element.h"

namespace {

constexpr int EndCallback = 15;
// Both channels of the body locked for the clip.
constexpr std::uint32_t BothChannels = 3;
constexpr std::int32_t DefaultAnimation = -1;
constexpr std::int32_t Continuing = 1;
constexpr std::int32_t SingleStep = 0;

// The clock can be replaced through tickCount; waits are started and measured with this one
// function, so both ends use the same clock.
std::uint32_t now()
{
    return GoblinCombatant::tickCount ? GoblinCombatant::tickCount() : win::getTickCount();
}

} // namespace

GoblinCombatant::GoblinCombatant(int npc) : HumanoidCombatant(npc) {}

void GoblinCombatant::setGoblinIdle(std::int32_t animation)
{
    if (auto* c = dynamic_cast<GoblinMovementController*>(controller())) {
        c->setGoblinIdle(animation);
        return;
    }
    // Without a goblin controller the idle goes into the static animation sets, so it is not
    // limited to this goblin.
    GoblinMovementController::walkSet[QOMovementCon::IDLE] = animation;
    GoblinMovementController::walkSet[QOMovementCon::FIXUP] = animation;
    GoblinMovementController::runSet[QOMovementCon::IDLE] = animation;
}

// Clears waitDone, and combatStep sets it once more than the drawn number of milliseconds has
// passed.
void GoblinCombatant::waitFor(int shortest, int longest)
{
    waitTime = randomInRange(shortest, longest);
    waitStart = now();
    waitDone = 0;
}

void GoblinCombatant::playLocked(int animation, bool stopController)
{
    QOMovementCon* c = controller();
    if (c && stopController)
        c->beginAnimationOverride();
    currentAnimation = animation;
    const Element* model = c ? c->getModel() : nullptr;
    if (!model || !model->animController)
        return;
    AnimRequest request;
    request.animationId = animation;
    request.lockFlags = BothChannels;
    // Asks for a callback at the end of the clip; onAnimEnd is what sets animationDone, which
    // callers clear before they come here.
    request.callbacks[CallbackAnimEnd] = {EndCallback, 0, 0};
    model->animController->transitionToAnimation(request);
}

// onMoveDone clears the callback after one use, so every state that waits for a move has to arm it
// again.
void GoblinCombatant::rearmDone()
{
    if (QOMovementCon* c = controller())
        c->setDoneCallback(moveDoneCallback, 0, 0);
}

void GoblinCombatant::die()
{
    // Set before the base die runs, so anything that call reaches already finds the goblin dead.
    state = Dead;
    HumanoidCombatant::die();
}

void GoblinCombatant::onAnimContact(int animation, int marker)
{
    // Only the jab clip strikes from here, and its NoStrikeMarker is passed over.
    if (animation == JabAnimation && marker != NoStrikeMarker)
        strikeNatural(JabStrikeKind);
}

void GoblinCombatant::onAnimEnd(int /*animation*/)
{
    if (QOMovementCon* c = controller())
        c->endAnimationOverride();
    animationDone = 1;
}

void GoblinCombatant::resetAttacks(bool count)
{
    Combatant::resetAttacks(count);
}

void GoblinCombatant::onMoveDone(int /*travelType*/, int movement, int finished)
{
    moveDone = 1;
    // The direction and the finished value are only stored; combatStep acts on them in its next
    // pass, which keeps state changes in one place.
    moveResult = movement;
    moveFinished = finished;
    if (QOMovementCon* c = controller())
        c->clearDoneCallback();
}

bool GoblinCombatant::save(std::FILE* stream) const
{
    return HumanoidCombatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::writeI32(previousState, stream) && SaveStream::writeI32(state, stream) &&
           SaveStream::writeI32(nextState, stream) && SaveStream::write(&range, sizeof range, 1, stream) == 1;
}

bool GoblinCombatant::load(std::FILE* stream)
{
    if (!HumanoidCombatant::load(stream))
        return false;
    // Everything is read into locals and assigned together, so a short or newer record leaves the
    // goblin's states and range as they were.
    std::int32_t version = 0;
    std::int32_t previous = 0, current = 0, next = 0;
    float loadedRange = 0.0f;
    if (!SaveStream::readI32(version, stream) || version > saveVersion || !SaveStream::readI32(previous, stream) ||
        !SaveStream::readI32(current, stream) || !SaveStream::readI32(next, stream) ||
        SaveStream::read(&loadedRange, sizeof loadedRange, 1, stream) != 1)
        return false;
    previousState = previous;
    state = current;
    nextState = next;
    range = loadedRange;
    return true;
}

void GoblinCombatant::resetCombatState()
{
    engaged = 1;
    wanderPoint = Vector3();
    previousState = state = nextState = Idle;
    // All three begin as done, so the first combatStep can decide at once instead of waiting for a
    // callback that nothing has armed.
    animationDone = moveDone = waitDone = 1;
    crouchFlag = 0;
    strafes = backOffs = jabs = crouches = 0;
    strafeLeft = 1;
    moveResult = moveFinished = 0;
    const std::uint16_t sight = record().sightRange;
    // A sight range of 0 in the record means unset and gives DefaultRange.
    range = sight != 0 ? static_cast<float>(sight) : DefaultRange;
    bleeds = 1;
}

bool GoblinCombatant::combatStep(std::uint32_t frameStep)
{
    if (!tickStun(frameStep))
        return false;
    // Giving up for lack of a target applies only to states numbered up to Crouch; later ones play
    // on. The numeric order of the states therefore matters.
    if ((!decideAction(true, true) || target == -1) && state <= Crouch) {
        clearTargets();
        return false;
    }
    // moveFinished must be 0 as well, so that a stored move result is handled below before a new
    // decision replaces the state.
    if (animationDone && moveDone && waitDone && !moveFinished) {
        const std::int32_t chosen = decideNextState();
        previousState = state;
        state = chosen;
        enterState(state);
        return false;
    }
    QOMovementCon* c = controller();
    // The forward command is repeated on every step of a charge that gets this far.
    if (state == Charge && c)
        c->moveForward(DefaultAnimation, Continuing);
    // The state is set without enterState, since all it does is prepare the next decision. After a
    // forward move, backOffs of 2 drops to 1 in that decision and one backward move starts; the
    // following decision drops it to 0 and the strafes begin.
    if (moveFinished) {
        moveFinished = 0;
        if (moveResult == QOMovementCon::FORWARD) {
            state = Circle;
            backOffs = 2;
            strafes = 2;
        } else if (moveResult == QOMovementCon::BACKWARD) {
            state = Circle;
            backOffs = 0;
            strafes = 2;
        } else {
            state = Wander;
        }
    }
    // Elapsed time as an unsigned difference holds across the tick count's wrap.
    if (now() - waitStart > static_cast<std::uint32_t>(std::max(waitTime, 0))) {
        waitDone = 1;
        waitTime = 0;
    }
    return false;
}

// Starts what the state needs and clears only the matching done flags. A flag left set does not
// hold up the next decision, so a state that starts nothing is decided again on the following
// step.
void GoblinCombatant::enterState(std::int32_t entered)
{
    QOMovementCon* c = controller();
    switch (entered) {
    case Idle:
        setGoblinIdle(GoblinMovementController::StandingIdle);
        if (randomInRange(0, 1) != 0) {
            animationDone = 0;
            // Clip 264 is played four times in five, 317 otherwise. The idle lasts until both this
            // clip and the wait below are over.
            playLocked(randomInRange(0, 4) != 0 ? 264 : 317, false);
        }
        waitFor(500, 800);
        break;
    case Wander:
        wander(200.0f, 200.0f, 0, true);
        break;
    case Crouch:
        setGoblinIdle(GoblinMovementController::CrouchingIdle);
        if (randomInRange(0, 1) != 0) {
            animationDone = 0;
            playLocked(JabAnimation, true);
        } else {
            waitFor(200, 400);
        }
        break;
    case Notice:
        animationDone = 0;
        playLocked(randomInRange(0, 1) != 0 ? 261 : 268, false);
        playVoice("Notice");
        break;
    case Charge:
        // The flag is cleared and the callback armed before the move command, so a completion
        // reported during that command is not overwritten.
        moveDone = 0;
        rearmDone();
        if (c) {
            c->facePoint(getTargetPosition(), DefaultAnimation);
            c->moveForward(DefaultAnimation, Continuing);
        }
        break;
    case Circle:
        if (c)
            c->facePoint(getTargetPosition(), DefaultAnimation);
        // Backward moves use up their count before any strafing. With both counts at 0 nothing
        // starts, and the next decision turns to a charge or an attack.
        if (backOffs > 0) {
            rearmDone();
            moveDone = 0;
            if (c)
                c->moveBackward(DefaultAnimation, Continuing);
        } else if (strafes > 0) {
            setGoblinIdle(GoblinMovementController::CrouchingIdle);
            moveDone = 0;
            rearmDone();
            if (c) {
                if (strafeLeft)
                    c->moveLeft(DefaultAnimation, SingleStep);
                else
                    c->moveRight(DefaultAnimation, SingleStep);
            }
        }
        break;
    case Attack:
        // The next decision waits for both the end of the clip and the 1000 to 1200 ms pause,
        // whichever is later.
        animationDone = 0;
        if (c) {
            c->beginAnimationOverride();
            c->facePoint(getTargetPosition(), DefaultAnimation);
        }
        HumanoidCombatant::attack();
        waitFor(1000, 1200);
        break;
    case LeapBack:
        moveDone = 0;
        rearmDone();
        if (c)
            c->moveBackward(LeapAnimation, SingleStep);
        break;
    case Dead:
        if (c)
            c->clearDoneCallback();
        // With the callback gone nothing here reports a finished move, so moveDone stays 0 and the
        // decision test stops passing until a reset.
        moveDone = 0;
        break;
    default:
        break;
    }
}

// The strike distance is tested before the wider range, so a visible target close by is attacked,
// one farther off is charged, and an unseen one leaves the goblin wandering.
std::int32_t GoblinCombatant::afterNotice(bool canSee)
{
    if (isTargetWithin(StrikeDistance) && canSee)
        return Attack;
    if (isTargetWithin(range) && canSee)
        return Charge;
    return Wander;
}

// Works out the follow-up to the current state and changes the counters on the way, so it must be
// called once per transition. previousState still holds the state before the current one, because
// combatStep updates it only afterwards.
std::int32_t GoblinCombatant::decideNextState()
{
    const bool canSee = target != -1 && this->canSee(target);
    std::int32_t next = nextState;
    switch (state) {
    case Idle:
    case Wander:
        if (isTargetWithin(range) && canSee)
            next = Charge;
        else if (randomInRange(0, 14) != 0)
            next = randomInRange(0, 1) == 0 ? Wander : Idle;
        else {
            next = Crouch;
            // Counts the crouches including the first: with 2, the goblin crouches, drops to 1 and
            // crouches again, then reaches 0 and leaves by wandering two times in three or leaping
            // back.
            crouches = randomInRange(2, 5);
        }
        break;
    case Crouch:
        // The count is not saved: a goblin loaded while crouching has none left.
        if (--crouches > 0)
            next = Crouch;
        else
            next = randomInRange(0, 2) != 0 ? Wander : LeapBack;
        break;
    case Notice:
        next = afterNotice(canSee);
        break;
    case Charge:
        // Cancels the forward command that combatStep kept repeating, before the next state gives
        // its own.
        if (QOMovementCon* c = controller())
            c->resetCommands(false);
        next = afterNotice(canSee);
        break;
    case Circle:
        if (isTargetWithin(StrikeDistance) && canSee) {
            next = Attack;
            backOffs = strafes = 0;
        } else if (isTargetWithin(CircleDistance)) {
            // The count is lowered before enterState looks at it, so the last unit of backOffs
            // already leads into a strafe if any are left.
            if (backOffs > 0) {
                next = Circle;
                --backOffs;
            } else if (strafes > 0) {
                next = Circle;
                --strafes;
            } else {
                next = Charge;
                backOffs = strafes = 0;
            }
        } else {
            next = isTargetWithin(StrikeDistance) && canSee ? Attack : Charge;
            if (QOMovementCon* c = controller())
                c->clearDoneCallback();
        }
        break;
    case Attack:
        if (previousState == Idle || previousState == Wander) {
            next = Wander;
            jabs = 0;
        } else if (!(isTargetWithin(StrikeDistance) && canSee)) {
            next = Charge;
            jabs = 0;
        } else if (previousState == Attack) {
            // Limits a run of jabs. The first attack after another state sets jabs to 0, and the
            // second to fourth raise it to 1, 2 and 3 with a two in three chance to go on. A fifth
            // makes it 4 and forces the leap back.
            if (++jabs > 3) {
                next = LeapBack;
                jabs = 0;
            } else {
                next = randomInRange(0, 2) != 0 ? Attack : LeapBack;
            }
        } else {
            jabs = 0;
            if (randomInRange(0, 2) != 0) {
                next = Attack;
            } else {
                next = Circle;
                // Entered straight from an attack, the counts are not lowered first, so backOffs
                // of 1 does give one backward move. The side is drawn once and kept for the whole
                // circle.
                strafes = randomInRange(3, 7);
                backOffs = randomInRange(1, 2);
                crouchFlag = 0;
                strafeLeft = randomInRange(0, 1);
            }
        }
        break;
    case LeapBack:
        // Distance alone ends the fight here. A target in range but out of strike distance or
        // sight leads to circling or to Notice, which weighs attack, charge and wandering afresh.
        if (!isTargetWithin(range)) {
            next = Wander;
        } else if (isTargetWithin(StrikeDistance) && canSee) {
            next = Attack;
        } else if (randomInRange(0, 1) != 0) {
            next = Circle;
            strafes = randomInRange(2, 5);
            backOffs = 0;
            crouchFlag = 0;
            strafeLeft = randomInRange(0, 1);
        } else {
            next = Notice;
        }
        break;
    case ReturnToIdle:
        next = Idle;
        setGoblinIdle(GoblinMovementController::StandingIdle);
        break;
    case Dead:
        next = Dead;
        break;
    default:
        break;
    }
    // Remembered because a state without a case above repeats this value, and because it is part
    // of the saved record.
    nextState = next;
    return next;
}
