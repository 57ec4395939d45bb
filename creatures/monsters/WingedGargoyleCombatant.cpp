/*
 * Runs the gargoyle's fight as a loop of single actions. combatStep waits until animDone, moveDone
 * and waitDone are all set, asks decide for the next action and starts it through runAction; the
 * action clears one of the flags, and onAnimEnd, onMoveDone or a wait running out sets it again.
 * The flying strike's contact launches a bolt, whose end deals area damage. Beside this,
 * switchMode creates the second controller for the wings on landing and ends it on take-off, and
 * pointer and pid are kept together to tell whether it still lives.
 */
#include "creatures/monsters/WingedGargoyleCombatant.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "creatures/RoamingCombatant.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "motion/animation/ElementModel.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <algorithm>

namespace {

// The order fixes the index in wingNodes; resetCombatState turns each name into its registry
// number.
constexpr RegistryName wingNodeNames[WingedGargoyleCombatant::WingNodeCount] = {
    "RIGHT_WING_A", "RIGHT_WING_B", "RIGHT_WING_C", "RIGHT_WING_D", "RIGHT_WING_E", "RIGHT_WING_F", "RIGHT_WING_G",
    "LEFT_WING_A",  "LEFT_WING_B",  "LEFT_WING_C",  "LEFT_WING_D",  "LEFT_WING_E",  "LEFT_WING_F",  "LEFT_WING_G",
};
constexpr float FacingTolerance = 0.3490659f;
constexpr int EffectDoneCallback = 30;
constexpr std::uint32_t FireDamage = 528;
constexpr std::uint32_t NpcsAndItems = 3;

} // namespace

WingedGargoyleCombatant::WingedGargoyleCombatant(int npc) : MonsterCombatant(npc) {}

// The wing controller is a process of its own, so it has to be ended along with its owner.
WingedGargoyleCombatant::~WingedGargoyleCombatant()
{
    endWingAnimator();
}

// The stored pointer is only compared with what the pid finds, not followed, so a controller that
// has already gone does no harm here.
QOAnimCon* WingedGargoyleCombatant::liveWingAnimator() const
{
    // The scheduler may have ended it with the body (its pid then names nothing, or another process).
    return wingAnimator && loadedWingAnimator(wingPid) == wingAnimator ? wingAnimator : nullptr;
}

// Can be called in either mode. A controller that no longer lives is just forgotten; a live one is
// unlinked from the body's controller before it is terminated.
void WingedGargoyleCombatant::endWingAnimator()
{
    if (QOAnimCon* wings = liveWingAnimator()) {
        wings->unlinkSlave();
        wings->terminate();
    }
    wingAnimator = nullptr;
    wingPid = -1;
}

void WingedGargoyleCombatant::switchMode(std::int32_t to)
{
    if (to != Ground && to != Flying) {
        logMessage("BAD WINGED GARGOYLE MODE IN SWITCHMODE");
        return;
    }
    // Asking for the current mode does nothing, which is why resetCombatState and load set mode to
    // Flying by hand before they ask for Ground.
    if (to == mode)
        return;
    Item* body = bodyItem();
    Element* model = body ? body->getElement() : nullptr;
    QOAnimCon* own = model ? model->animController : nullptr;
    QOMovementCon* c = controller();
    if (to == Ground) {
        // Without a model or its controller no wing controller is made, but the travel type and
        // mode still change.
        if (model && own) {
            wingAnimator = new QOAnimCon;
            wingPid = wingAnimator->getPid();
            wingAnimator->attachModel(&ElementModel::of(*model));
            wingAnimator->setIncludeBones(wingNodes.data(), WingNodeCount);
            wingAnimator->setIdleAnimation(FoldedWings);
            // The body's controller gives up exactly the nodes the wing controller takes, so the
            // two don't both drive a wing.
            own->setExcludeBones(wingNodes.data(), WingNodeCount);
            own->linkSlave(wingAnimator);
        }
        if (c)
            c->setTravelType(QOMovementCon::WALK, true);
    } else {
        endWingAnimator();
        // With the wing controller gone, an empty exclusion list hands the wing nodes back to the
        // body's controller.
        if (own)
            own->setExcludeBones(nullptr, 0);
        if (c)
            c->setTravelType(QOMovementCon::FLY, true);
    }
    mode = to;
}

void WingedGargoyleCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    reach_ = bodyRadius();
    previousAction = action = nextAction = Hover;
    waitLength = waitStart = 0;
    animDone = moveDone = waitDone = 1;
    farRange = record().sightRange;
    // Seven tenths of the sight range: 1000 gives 700.
    midRange = static_cast<std::uint32_t>(static_cast<float>(farRange) * 0.7f);
    // Must come before switchMode(Ground), which passes these numbers to both controllers. Without
    // a registry they are all 0.
    for (int n = 0; n < WingNodeCount; ++n)
        wingNodes[static_cast<std::size_t>(n)] = registryManager ? registryManager->getNumber(wingNodeNames[n]) : 0;
    endWingAnimator();
    mode = Flying;
    if (itemHas(RestsOnGround))
        switchMode(Ground);
    strikeRange = mode == Ground ? GroundStrikeRange : FlyingStrikeRange;
    breathEmitter = nullptr;
    leavesBloodPools = 0;
}

bool WingedGargoyleCombatant::combatStep(std::uint32_t frameStep)
{
    // With nothing to fight it drops its targets, leaves combat and lands again if its item rests
    // on the ground.
    if (!decideAction(true, true)) {
        action = Hover;
        clearTargets();
        if (engaged)
            disengage();
        if (itemHas(RestsOnGround))
            switchMode(Ground);
        return false;
    }
    if (!tickStun(frameStep))
        return false;
    if (mode == Ground)
        switchMode(Flying);
    // Only the wait is polled here; the clip and the move report their end through callbacks. A
    // wait that runs out in this step lets the next step decide.
    if (!animDone || !moveDone || !waitDone) {
        waitRunsOut(waitDone, waitStart, waitLength);
        return false;
    }
    // decide reads action and nextAction as the current move and the last decision, so both are
    // replaced only after it returns.
    const std::int32_t chosen = decide();
    nextAction = chosen;
    previousAction = action;
    action = chosen;
    runAction(chosen);
    return true;
}

void WingedGargoyleCombatant::runAction(std::int32_t chosen)
{
    switch (chosen) {
    case Hover:
        actHover();
        break;
    case FlyOn:
        actFlyOn();
        break;
    case CloseIn:
        actCloseIn();
        break;
    case Strike:
        attack();
        break;
    case BackOff:
        actBackOff();
        break;
    default:
        // Reached by Dead: clearing animDone keeps further steps from choosing an action.
        animDone = 0;
        break;
    }
}

void WingedGargoyleCombatant::onTargetAcquired()
{
    if (mode == Ground)
        switchMode(Flying);
}

// Without a target the distance is set to 99999, which puts it outside ordinary ranges. Sight is
// tested only within strike range, because closingDecision looks at sees only when near holds.
std::int32_t WingedGargoyleCombatant::decide()
{
    const float d = target != -1 ? distanceTo(target, true, true) : 99999.0f;
    const bool near = d < static_cast<float>(strikeRange);
    const bool sees = near ? (target != -1 && canSee(target)) : true;
    const bool inMid = d < static_cast<float>(midRange);
    const bool inFar = d < static_cast<float>(farRange);
    return closingDecision(action, nextAction, near, sees, inMid, inFar, mode == Flying,
                           "BAD WINGED GARGOYLE STATE!");
}

void WingedGargoyleCombatant::actHover()
{
    // Three draws in four just wait 300 to 1200 ms; the fourth drifts to a point nearby.
    if (randomInRange(0, 3) != 0) {
        waitFor(waitDone, waitStart, waitLength, 300, 1200);
        return;
    }
    // Draws a size, then a sign: 200 followed by 1 gives -200. Sideways drift is thus at least 100
    // on each axis, while height may stay unchanged.
    auto offset = [](int low, int high) {
        const float v = static_cast<float>(randomInRange(low, high));
        return randomInRange(0, 1) == 1 ? -v : v;
    };
    const float x = offset(100, 300);
    const float y = offset(100, 300);
    const float z = offset(0, 100);
    Item* body = bodyItem();
    if (QOMovementCon* c = controller(); c && body)
        c->moveTo(itemPosition(*body) + Vector3(x, y, z), -1, 0, true);
    moveDone = 0;
}

void WingedGargoyleCombatant::actFlyOn()
{
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
    moveDone = 0;
}

void WingedGargoyleCombatant::actCloseIn()
{
    closeOnTarget(moveDone);
}

void WingedGargoyleCombatant::actBackOff()
{
    stepBack(moveDone);
}

void WingedGargoyleCombatant::attack()
{
    Combatant::attack();
    // Returning during a turn, or after asking for one below, leaves the done flags set, so the
    // next step can decide at once instead of waiting for a clip.
    if (turning())
        return;
    if (target == -1 || !isFacing(target, FacingTolerance)) {
        if (QOMovementCon* c = controller())
            c->facePoint(getTargetPosition(), -1);
        return;
    }
    play(mode == Flying ? FlyingStrike : GroundStrike);
    animDone = 0;
}

// Only the flying strike's contact launches a bolt, and only while both a collected target and the
// own body exist.
void WingedGargoyleCombatant::onAnimContact(int animation, int /*marker*/)
{
    if (animation != FlyingStrike)
        return;
    Item* foe = firstCollectedTarget();
    Item* self = bodyItem();
    if (!foe || !self)
        return;
    float parameters[12];
    std::fill(parameters, parameters + 12, -1.0f);
    // Style 4, launched from node 24 at the effect's own speed.
    parameters[0] = 4.0f;
    parameters[1] = parameters[2] = parameters[3] = 0.0f;
    parameters[4] = 24.0f;
    breathEmitter = createWorldEffectItemToItem(BoltEffect, 3, self, foe, parameters);
    // The callback is given BoltEffect, the value onEffectDone compares its status with.
    if (breathEmitter)
        breathEmitter->setEndCallback(EffectDoneCallback, ItemHandle(self), BoltEffect, 2);
    playCreatureSound(CreatureSound::Reserved0);
}

void WingedGargoyleCombatant::onEffectDone(int status, int /*value*/)
{
    if (status != BoltEffect || !breathEmitter)
        return;
    // The damage, 10 to 20, is centred on where the emitter is now, so its position is read before
    // the pointer is dropped. With the pointer null, a repeated report does nothing.
    if (RoamingCombatant::areaDamage)
        RoamingCombatant::areaDamage(50, randomInRange(10, 20), breathEmitter->position, FireDamage, bodyItem(),
                                     NpcsAndItems);
    playCreatureSound(CreatureSound::Reserved1);
    breathEmitter = nullptr;
}

void WingedGargoyleCombatant::onAnimEnd(int /*animation*/)
{
    animDone = 1;
}

void WingedGargoyleCombatant::resetAttacks(bool count)
{
    Combatant::resetAttacks(count);
    // Frees combatStep from waiting for a move.
    moveDone = 1;
}

void WingedGargoyleCombatant::onMoveDone(int /*value1*/, int /*value2*/, int /*extra*/)
{
    moveDone = 1;
}

void WingedGargoyleCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind,
                                        int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    playCreatureSound(CreatureSound::GetHit);
    if (mode == Flying) {
        play(FlyingHurt);
    } else if (!(value == 0 && randomInRange(0, 1) == 0 && attackedByAvatar)) {
        // Indexed by hitDirection, so 2 plays 675; a direction outside 0 to 3 plays none.
        static constexpr int reactions[4] = {656, 638, 675, 694};
        if (hitDirection >= 0 && hitDirection < 4)
            play(reactions[hitDirection]);
    }
    noteAttacker(attacker);
}

void WingedGargoyleCombatant::die()
{
    // The clip depends on the mode and needs a shown body, so it is started before the fade and
    // the base class's death handling.
    play(mode == Flying ? FlyingDeath : GroundDeath);
    playCreatureSound(CreatureSound::DeathNormal);
    setItemFlags(Item::flagSolid, false);
    if (itemFades.fadeOut && bodyItem())
        itemFades.fadeOut(-1, 100, bodyItem(), 5, 900, 200);
    Combatant::die();
    // Dead has the same number as Down, which closingDecision returns unchanged.
    action = Dead;
}

// Outside combat it hovers by the same three flags, and polls the wait while one of them is clear.
void WingedGargoyleCombatant::updateIdle()
{
    if (animDone && moveDone && waitDone)
        actHover();
    else
        waitRunsOut(waitDone, waitStart, waitLength);
}

// The mode is not written: a live wing controller's pid stands for Ground and -1 for Flying. The
// wait goes out as time left, since a start tick means nothing in another run. load reads the
// fields in this same order.
bool WingedGargoyleCombatant::save(std::FILE* stream) const
{
    const QOAnimCon* wings = liveWingAnimator();
    const std::int32_t pid = wings ? wings->getPid() : -1;
    return Combatant::save(stream) && put(stream, pid) && put(stream, action) && put(stream, nextAction) &&
           put(stream, previousAction) && put(stream, remainingOf(waitStart, waitLength)) && put(stream, waitLength) &&
           put(stream, strikeRange);
}

// The cast turns down processes of other kinds, and the model check turns down a controller that
// belongs to another body.
QOAnimCon* WingedGargoyleCombatant::loadedWingAnimator(std::int32_t pid) const
{
    auto* found = dynamic_cast<QOAnimCon*>(getProcess(pid));
    Item* body = bodyItem();
    if (!found || found->hasFlag(Process::FlagTerminated) || !body || found->getModelItem() != body)
        return nullptr;
    return found;
}

bool WingedGargoyleCombatant::load(std::FILE* stream)
{
    // Read into locals first, so a short record leaves this class's own fields as they were.
    std::int32_t pid = -1, loadedAction = 0, next = 0, previous = 0;
    std::uint32_t remaining = 0, length = 0, range = 0;
    if (!Combatant::load(stream) || !get(stream, pid) || !get(stream, loadedAction) || !get(stream, next) ||
        !get(stream, previous) || !get(stream, remaining) || !get(stream, length) || !get(stream, range)) {
        logMessage("Save game is invalid: Contains bad Gargoyle Data!");
        return false;
    }
    action = loadedAction;
    nextAction = next;
    previousAction = previous;
    waitLength = length;
    waitStart = startFromRemaining(remaining, length);
    strikeRange = range;
    // Any controller from before the load is ended first, so that the saved one can be adopted or
    // a new one made.
    endWingAnimator();
    mode = Flying;
    if (pid == -1)
        return true;
    if (QOAnimCon* kept = loadedWingAnimator(pid)) {
        wingAnimator = kept;
        wingPid = pid;
        mode = Ground;
        return true;
    }
    // The pid names another process now: the wings get a controller of their own.
    switchMode(Ground);
    return true;
}
