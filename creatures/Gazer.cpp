/*
 * Runs the gazer's fight as a state machine driven by completion flags. combatStep() asks decide()
 * for the next action only when moveDone, animDone, waitDone and castDone are all set; the action
 * method then usually clears one of them, and a callback or the elapsed wait sets it again. Firing
 * is a second chain through shared fields: actAim() picks chosenEye, the matching stalk marker in
 * onAnimContact() sets eyeReady, actFire() launches the shot, and onEffectDone() deals the bolt's
 * damage. Death is also split, with die() starting a clip whose contact event finishes the job.
 */
#include "creatures/Gazer.h"

#include "core/CrashBox.h"
#include "core/Process.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/CreatureClips.h"
#include "creatures/RoamingCombatant.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int ContactCallback = 13;
constexpr int EffectDoneCallback = 30;
constexpr std::int32_t BodyBlendMs = 150;
constexpr std::uint32_t TurningState = 0x2;
constexpr std::uint16_t GazerMana = 1000;
constexpr int BoltRadius = 50;
// The base record's versions from which the gazer's own fields follow it.
constexpr std::int32_t FirstGazerBaseVersion = 2;

std::uint32_t now()
{
    return RoamingCombatant::now();
}

Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

// The value goes out as its raw bytes, so the width of T fixes the save layout; get() must be
// called with the same types in the same order.
template <typename T> bool put(std::FILE* stream, T value)
{
    return SaveStream::write(&value, sizeof value, 1, stream) == 1;
}

template <typename T> bool get(std::FILE* stream, T& value)
{
    return SaveStream::read(&value, sizeof value, 1, stream) == 1;
}

// The damage types of a bolt's element code; 0 for a code outside 1-4.
std::uint32_t boltDamageTypes(int element)
{
    // The first eye has element 0 because it casts instead of sending a bolt, so 0 must not match
    // its row. Code 4 finds the third row and gives 640.
    for (const GazerCombatant::Eye& eye : GazerCombatant::eyes)
        if (eye.element == element && element != 0)
            return eye.damageTypes;
    return 0;
}

} // namespace

GazerCombatant::GazerCombatant(int npc) : Combatant(npc) {}

GazerCombatant::~GazerCombatant()
{
    endAnimator(stalkAnimator);
    endAnimator(centreEyeAnimator);
}

void GazerCombatant::endAnimator(QOAnimCon*& animator)
{
    if (!animator)
        return;
    // The slave is unlinked from the body's animator before it is terminated. Clearing the
    // caller's pointer makes a second call do nothing.
    animator->unlinkSlave();
    animator->terminate();
    animator = nullptr;
}

void GazerCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    eyeCount = 5;
    // All completion flags start set, so the first combat step can choose an action at once.
    moveDone = animDone = waitDone = castDone = 1;
    eyeReady = eyeChosen = 0;
    chosenEye = 0;
    record().maxMana = record().baseMaxMana = GazerMana;
    action = nextAction = previousAction = Idle;
    farRange = record().sightRange;
    // The ranges derive from the sight range: 1000 gives a middle range of about 700 and a firing
    // band from about 245 to 700.
    midRange = static_cast<std::uint32_t>(static_cast<float>(farRange) * 0.7f);
    closeRange = 64;
    fireBandOuter = midRange;
    fireBandInner = static_cast<std::uint32_t>(static_cast<float>(midRange) * 0.35f);
    castSpellProcess = nullptr;
    boltEmitter = nullptr;
    // The node ids must be resolved before makeAnimators(), which hands them out as the bones to
    // include and exclude.
    for (int n = 0; n < sectionCount; ++n)
        sectionNodes[static_cast<std::size_t>(n)] = RoamingCombatant::nodeId(sectionNames[n]);
    spellNode = RoamingCombatant::nodeId("NODE_SPELL");
    makeAnimators();
    deathSplatScale = 2.0f;
    leavesPools = 1;
    poolCount = 3;
    poolScale = 1.0f;
    leavesStain = 0;
}

QOAnimCon* GazerCombatant::makeAnimator(const std::int32_t* nodes, int count)
{
    QOMovementCon* c = controller();
    Element* model = c ? c->getModel() : nullptr;
    QOAnimCon* body = model ? model->animController : nullptr;
    // Without a body animator that has a model there is nothing to slave to; the result is null,
    // and users of both animator fields test for that.
    if (!body || !body->getModel())
        return nullptr;
    auto* animator = new QOAnimCon;
    body->linkSlave(animator);
    animator->attachModel(body->getModel());
    animator->setIncludeBones(nodes, count);
    return animator;
}

void GazerCombatant::makeAnimators()
{
    endAnimator(stalkAnimator);
    endAnimator(centreEyeAnimator);
    QOMovementCon* c = controller();
    Element* model = c ? c->getModel() : nullptr;
    // The body's animator gives up all eleven sections, so its clips do not move the bones that
    // the two slaves drive.
    if (QOAnimCon* body = model ? model->animController : nullptr)
        body->setExcludeBones(sectionNodes.data(), sectionCount);
    stalkAnimator = makeAnimator(sectionNodes.data(), stalkSections);
    if (stalkAnimator) {
        AnimRequest request;
        request.animationId = StalkAnimation;
        // The random start point keeps gazers set up together from waving their stalks in step.
        request.startTime = randomInRange(0, 1000);
        request.mask = 1;
        request.callbacks[CallbackContact] = {ContactCallback, 0, 0};
        stalkAnimator->playAnimation(request);
        stalkAnimator->setIdleAnimation(StalkAnimation);
    }
    // The eleventh section, at index 10, follows the ten stalk sections and belongs to the centre
    // eye alone.
    centreEyeAnimator = makeAnimator(&sectionNodes[stalkSections], 1);
}

QOAnimCon* GazerCombatant::savedAnimator(std::int32_t pid) const
{
    if (pid < 0)
        return nullptr;
    // A saved pid may since have gone to another process, so it counts only if it names a live
    // animator of the right type whose model item is this body.
    auto* animator = dynamic_cast<QOAnimCon*>(getProcess(pid));
    const Item* body = bodyItem();
    if (!animator || animator->getProcType() != QOAnimCon::ProcType || animator->hasFlag(Process::FlagTerminated) ||
        !body || animator->getModelItem() != body)
        return nullptr;
    // The body's own controller is no stalk animator.
    const QOMovementCon* c = controller();
    const Element* model = c ? c->getModel() : nullptr;
    if (model && model->animController == animator)
        return nullptr;
    return animator;
}

void GazerCombatant::changeStalkFlags(std::uint32_t clear, std::uint32_t set)
{
    if (stalkAnimator)
        stalkAnimator->changeFlags(StalkAnimation, clear, set);
}

bool GazerCombatant::playBody(int animation)
{
    QOAnimCon* anim = shownBodyAnimator(*this);
    if (!anim || animation == -1)
        return false;
    AnimRequest request = bodyClipRequest(animation, BodyBlendMs);
    request.lockFlags = 3;
    return anim->transitionToAnimation(request);
}

void GazerCombatant::startWait(std::uint32_t ms)
{
    // combatStep() and updateIdle() end the wait by comparing the time since waitStart with
    // waitLength.
    waitStart = now();
    waitLength = ms;
    waitDone = 0;
}

bool GazerCombatant::combatStep(std::uint32_t frameStep)
{
    // Without a target the action falls back to Idle before anything else runs, so a later fight
    // starts deciding from there.
    if (!decideAction(true, true) || target == -1) {
        action = Idle;
        clearTargets();
        if (engaged)
            disengage();
        return false;
    }
    if (!tickStun(frameStep))
        return false;
    // This runs on each step while Fire is current. It marks the cast as done and the eye as
    // spent, so the wait begun in actFire() is what holds the next decision back.
    if (action == Fire) {
        castDone = 1;
        eyeReady = 0;
        castSpellProcess = nullptr;
        changeStalkFlags(1, 0);
    }
    // One unfinished part of the current action, be it clip, movement, wait or cast, postpones the
    // next decision.
    if (animDone && moveDone && waitDone && castDone) {
        const bool sees = canSee(target);
        const std::int32_t next = decide(sees, distanceTo(target, true, true));
        // nextAction keeps the last choice, which decide() returns when it has no better answer.
        nextAction = next;
        previousAction = action;
        action = next;
        switch (action) {
        case Idle: actIdle(); break;
        case Gaze: actGaze(); break;
        case Bite: attack(); break;
        case Advance: actAdvance(); break;
        case Retreat: actRetreat(); break;
        case Aim: actAim(); break;
        case Fire: actFire(); break;
        case Dead: break;
        default: logMessage("Unknown GAZER state"); break;
        }
    } else if (now() - waitStart > waitLength) {
        waitDone = 1;
        waitLength = 0;
    }
    return false;
}

std::int32_t GazerCombatant::decide(bool sees, float d)
{
    // The distance classes are nested: with ranges of 64, 700 and 1000, a distance of 50 is near,
    // inMid and inFar at once, so the tests below go from the closest outward.
    const bool near = d < static_cast<float>(closeRange);
    const bool inMid = d < static_cast<float>(midRange);
    const bool inFar = d < static_cast<float>(farRange);
    const bool inBand = d < static_cast<float>(fireBandOuter) && d > static_cast<float>(fireBandInner);
    switch (action) {
    case Idle:
    case Advance:
        if (near && sees)
            return Bite;
        if (inMid)
            return Advance;
        return inFar ? Gaze : Idle;
    case Gaze:
        if (near && sees)
            return Bite;
        if (eyeReady && sees)
            return Fire;
        // At 500, with a band of 245 to 700 and no eye ready, half the rolls give Aim and the rest
        // fall through to Advance.
        if (inBand && randomInRange(0, 1) == 1)
            return Aim;
        if (inMid)
            return Advance;
        // Beyond the far range the gazer repeats nextAction, which combatStep() set to Gaze on
        // entering this state. The coin toss below is therefore reached only between the middle
        // and far ranges.
        if (!inFar)
            return nextAction;
        return randomInRange(0, 1) == 1 ? Gaze : Retreat;
    case Bite:
        if (eyeReady)
            return Fire;
        if (!near)
            return Gaze;
        // A seen target in reach is bitten again three times in four; losing sight of it always
        // leads to a retreat.
        if (randomInRange(0, 3) == 0 || !sees)
            return Retreat;
        return Bite;
    case Retreat:
        return randomInRange(0, 1) == 1 ? Retreat : Gaze;
    case Aim:
        // actAim() clears no completion flag, so this is asked again on each step until the
        // stalk's marker sets eyeReady.
        return eyeReady && sees ? Fire : Aim;
    case Fire:
        return Gaze;
    case Dead:
        return Dead;
    default:
        logMessage("BAD GAZER STATE!");
        return nextAction;
    }
}

void GazerCombatant::actIdle()
{
    // Three times in four it just waits 1 to 4 seconds; otherwise it plays the flourish and
    // onAnimEnd() releases the next decision.
    if (randomInRange(0, 3) != 0) {
        startWait(static_cast<std::uint32_t>(randomInRange(1000, 4000)));
        return;
    }
    playBody(IdleFlourish);
    animDone = 0;
}

void GazerCombatant::actGaze()
{
    turnToward(target);
    playBody(GazeAnimation);
    animDone = 0;
}

void GazerCombatant::attack()
{
    Combatant::attack();
    turnToward(target);
    // Starting the clip does no harm yet: the strike lands when the clip's contact event reaches
    // onAnimContact().
    playBody(randomInRange(0, 1) == 0 ? 1010 : 1011);
    animDone = 0;
}

void GazerCombatant::actAdvance()
{
    QOMovementCon* c = controller();
    // During a turn it returns with moveDone still set, so the next step decides anew instead of
    // waiting for a move that was not ordered.
    if (c && (c->state() & TurningState))
        return;
    turnToward(target);
    if (c)
        c->moveForward(randomInRange(0, 1) == 0 ? GazeAnimation : -1, 0);
    moveDone = 0;
}

void GazerCombatant::actRetreat()
{
    if (QOMovementCon* c = controller())
        c->moveBackward(-1, 0);
    moveDone = 0;
}

void GazerCombatant::actAim()
{
    turnToward(target);
    // An eye already chosen is kept, since a new pick on each step would keep changing the marker
    // that has to match.
    if (eyeChosen)
        return;
    eyeChosen = 1;
    chosenEye = randomInRange(1, 5);
    eyeReady = 0;
}

void GazerCombatant::actFire()
{
    turnToward(target);
    eyeChosen = 0;
    if (chosenEye < 1 || chosenEye > 5) {
        logMessage("NO EYE SELECTED");
        return;
    }
    // chosenEye counts from 1 and the table from 0: eye 3 reads the third row, with element 4 and
    // glow section 0.
    const Eye& eye = eyes[static_cast<std::size_t>(chosenEye - 1)];
    Item* body = bodyItem();
    const Combatant* other = combatantOf(target);
    Item* aimed = other ? other->bodyItem() : nullptr;
    if (chosenEye == 1) {
        record().mana = record().maxMana;
        // One roll in fifty gives the ring of fire.
        const int spell = randomInRange(0, 49) == 0 ? RingOfFire : Fireball;
        // The node id sits in the upper 16 bits above a 4 in the lower ones: node 5 gives
        // 0x00050004.
        const std::uint32_t parameter = (static_cast<std::uint32_t>(spellNode) << 16) | 4u;
        castSpellProcess = CreatureSpellCaster::castSpell(body, spell, aimed, parameter, CastAnimation, 0).spell;
    } else if (body && aimed) {
        float parameters[12];
        // Slots not set below stay at -1. The first three carry the element, a number and the
        // node, in an order shared with the glow effect.
        std::fill(std::begin(parameters), std::end(parameters), -1.0f);
        parameters[0] = static_cast<float>(eye.element);
        parameters[1] = 25.0f;
        parameters[2] = static_cast<float>(spellNode);
        boltEmitter = createWorldEffectItemToItem(BoltEffect, 3, body, aimed, parameters);
        // The effect id and element registered here are what onEffectDone() tests as status and
        // value, so the damage type travels with the bolt and not through chosenEye.
        if (boltEmitter)
            boltEmitter->setEndCallback(EffectDoneCallback, ItemHandle(body), BoltEffect, eye.element);
    }
    if (body) {
        float parameters[12];
        std::fill(std::begin(parameters), std::end(parameters), -1.0f);
        parameters[0] = static_cast<float>(eye.element);
        parameters[1] = 1000.0f;
        parameters[2] = static_cast<float>(sectionNodes[static_cast<std::size_t>(eye.glowSection)]);
        glowEmitter = createWorldEffectAtItem(GlowEffect, 0, body, parameters);
        glowEffectId = glowEmitter ? glowEmitter->getEffectId() : 0;
    }
    if (centreEyeAnimator) {
        AnimRequest request;
        request.animationId = CentreFlash;
        centreEyeAnimator->transitionToAnimation(request);
    }
    eyeReady = 0;
    // The wait keeps Fire current for about a second before decide() moves on to Gaze.
    startWait(FireWaitMs);
}

void GazerCombatant::onEffectDone(int status, int value)
{
    // Effects other than the bolt are ignored, as is a bolt that is no longer held, because its
    // position is needed as the centre of the damage.
    if (status != BoltEffect || !boltEmitter)
        return;
    const std::uint32_t types = boltDamageTypes(value);
    if (!types)
        logMessage("BAD BAD GAZER MAGIC TYPE");
    else if (RoamingCombatant::areaDamage)
        RoamingCombatant::areaDamage(BoltRadius, randomInRange(15, 25), boltEmitter->position, types, bodyItem(), 3);
    // The glow is stopped by its id, and the emitter pointers are dropped so that a repeated
    // callback finds no bolt.
    Poof::stopEffect(glowEffectId, false);
    glowEmitter = nullptr;
    glowEffectId = 0;
    boltEmitter = nullptr;
}

void GazerCombatant::onAnimContact(int animation, int marker)
{
    if (animation == StalkAnimation) {
        // Markers 1 to 5 each stand for a stalk. With eye 3 chosen, markers 1 and 2 pass without
        // effect and marker 3 makes the eye ready, which lets decide() answer Fire.
        if (marker >= 1 && marker <= eyeCount) {
            if (eyeChosen && marker == chosenEye) {
                changeStalkFlags(0, StalkMarkerFlags);
                eyeChosen = 0;
                eyeReady = 1;
            }
        } else if (marker < 1) {
            if (eyeChosen)
                logMessage("THERE AINT NO SUCH GAZER EYEBALL!");
        } else if (marker == 666) {
            changeStalkFlags(1, 0);
        } else if (marker == 777) {
            // This marker picks an eye without going through actAim(), so a shot can also be
            // prepared while the gazer is gazing or biting.
            changeStalkFlags(0, StalkMarkerFlags);
            eyeChosen = 1;
            chosenEye = randomInRange(1, 5);
        } else {
            logMessage("THERE AINT NO SUCH CONTACT EVENT!");
        }
        return;
    }
    // The bite hurts at its contact frame, not when attack() starts the clip.
    if (animation == 1010 || animation == 1011) {
        playCreatureSound(CreatureSound::Attack);
        if (combatSystem)
            combatSystem->strike(*this, BiteStrike);
        return;
    }
    // The death clip's contact event completes what die() began: the body stops being solid, the
    // fade starts where one is installed, and the base class's die() runs last.
    if (animation >= 1012 && animation <= 1014) {
        if (Item* body = bodyItem()) {
            body->maskFlags(~Item::flagSolid);
            if (itemFades.fadeOut)
                itemFades.fadeOut(-1, static_cast<std::uint32_t>(corpseFadeTime), body,
                                  static_cast<std::uint32_t>(corpseFadeParam), 0, 0);
        }
        // The remains take x and y from the mesh, which the clip may have moved, but their height
        // from the controller's own position.
        const QOMovementCon* c = controller();
        Vector3 at = c ? c->getMeshPositionRef() : position();
        if (c)
            at.z = c->getPositionRef().z;
        scatterRemains(at);
        Combatant::die();
    }
}

void GazerCombatant::onAnimEnd(int /*animation*/)
{
    // The end of any reported clip releases the decision, whichever clip it was.
    animDone = 1;
}

void GazerCombatant::resetAttacks(bool count)
{
    Combatant::resetAttacks(count);
    // A reset of attacks also releases a pending move, so the state machine does not go on waiting
    // for onMoveDone().
    moveDone = 1;
}

void GazerCombatant::onMoveDone(int /*value1*/, int /*value2*/, int /*extra*/)
{
    moveDone = 1;
}

void GazerCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // Half of the avatar's hits with a value of 0 bring no sound or flinch, but the attacker is
    // still noted.
    if (value == 0 && attackedByAvatar && randomInRange(0, 1) == 0) {
        noteAttacker(attacker);
        return;
    }
    playCreatureSound(CreatureSound::GetHit);
    static constexpr int reactions[4] = {1018, 1016, 1019, 1020};
    // A direction outside 0 to 3 plays no reaction; direction 2, for example, plays 1019.
    if (hitDirection >= 0 && hitDirection < 4)
        playBody(reactions[hitDirection]);
    noteAttacker(attacker);
}

void GazerCombatant::die()
{
    // One of the clips 1012 to 1014 is picked. The base class's die() is left to their contact
    // event, and decide() never leaves Dead.
    playBody(1012 + randomInRange(0, 2));
    playCreatureSound(CreatureSound::DeathNormal);
    action = Dead;
}

void GazerCombatant::updateIdle()
{
    if (animDone && moveDone && waitDone) {
        actIdle();
    } else if (now() - waitStart > waitLength) {
        waitDone = 1;
        waitLength = 0;
    }
}

bool GazerCombatant::save(std::FILE* stream) const
{
    // The wait is kept as the time already waited, not as a tick of this run of the game.
    const std::uint32_t waited = waitDone ? 0 : std::min(now() - waitStart, waitLength);
    // load() reads these fields in exactly this order and width after the base record, so a change
    // here needs the same change there.
    return Combatant::save(stream) && put<std::int32_t>(stream, centreEyeAnimator ? centreEyeAnimator->getPid() : -1) &&
           put<std::int32_t>(stream, stalkAnimator ? stalkAnimator->getPid() : -1) && put(stream, action) &&
           put(stream, nextAction) && put(stream, previousAction) && put(stream, moveDone) && put(stream, animDone) &&
           put(stream, waitDone) && put(stream, castDone) && put(stream, eyeReady) && put(stream, waited) &&
           put(stream, waitLength) && put(stream, eyeChosen) && put(stream, chosenEye);
}

bool GazerCombatant::load(std::FILE* stream)
{
    std::FILE* file = stream ? stream : SaveStream::current;
    std::int32_t baseVersion = 0;
    // The version is only peeked at: the position is restored because Combatant::load() reads the
    // same bytes again. A stream that cannot report its position is refused.
    const long at = file ? std::ftell(file) : -1;
    if (at < 0 || !get(file, baseVersion) || std::fseek(file, at, SEEK_SET) != 0)
        return false;
    if (baseVersion < FirstGazerBaseVersion || !Combatant::load(stream)) {
        logMessage("Save game is invalid: Contains bad Gazer Data!");
        return false;
    }
    std::int32_t centrePid = -1, stalkPid = -1;
    std::uint32_t waited = 0;
    if (!(get(stream, centrePid) && get(stream, stalkPid) && get(stream, action) && get(stream, nextAction) &&
          get(stream, previousAction) && get(stream, moveDone) && get(stream, animDone) && get(stream, waitDone) &&
          get(stream, castDone) && get(stream, eyeReady) && get(stream, waited) && get(stream, waitLength) &&
          get(stream, eyeChosen) && get(stream, chosenEye))) {
        logMessage("Save game is invalid: Contains bad Gazer Data!");
        return false;
    }
    // The start is set back by the time already waited: 300 of 1000 ms leaves 700. Capping it at
    // waitLength keeps a bad record from claiming a longer wait than was set.
    waitStart = now() - std::min(waited, waitLength);
    // Values out of range fall back to Idle and to no eye, so decide() and the eye table get only
    // values they know.
    if (action < Idle || action > Dead)
        action = Idle;
    if (chosenEye < 0 || chosenEye > 5)
        chosenEye = 0;
    // A saved animator replaces the one made at the reset only while its pid still names an
    // animator of this body; otherwise the fresh one stays.
    const auto adopt = [this](QOAnimCon*& kept, std::int32_t pid) {
        QOAnimCon* saved = savedAnimator(pid);
        // If the saved animator is the one already held, it must not be ended; otherwise the
        // current one is ended before its pointer is replaced.
        if (!saved || saved == kept)
            return;
        endAnimator(kept);
        kept = saved;
    };
    adopt(centreEyeAnimator, centrePid);
    adopt(stalkAnimator, stalkPid);
    return true;
}
