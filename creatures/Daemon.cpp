/*
 * Runs a servant-raising fighter as a state machine. Each combat step refreshes the target and its
 * distance bands, deals a blow that a clip has queued, chooses a state from the bands and runs it;
 * within a fight a tactic is chosen anew every few seconds. Animation, collision and pursuit
 * callbacks reach the step through flag bits and a count of pending clips, and while that count is
 * above zero no state runs. Conjured daemons start out fighting at close quarters and skip both
 * choices.
 */
#include "creatures/Daemon.h"

#include "core/TickCount.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "core/WorldPoint.h"
#include "creatures/CreatureClips.h"
#include "creatures/DaemonMovementController.h"
#include "creatures/RoamingCombatant.h"
#include "effects/WorldEffects.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/Type.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int OpacityProperty = 32;
// A daemon of this base type never changes its own invulnerability.
constexpr int KeptInvulnerableBase = 107;
constexpr float CloseDistance = 50.0f;
constexpr float StrikeFacing = 0.2617994f;
constexpr std::uint32_t MarkerFlags = 4;

// Clip 287 fills three of the eight places, so an even roll picks it three times in eight.
constexpr int threatenAnimations[8] = {287, 287, 287, 288, 301, 260, 308, 311};
constexpr int tauntAnimations[5] = {260, 261, 274, 276, 305};
// The clips whose end onAnimEnd counts. A clip that raises pendingAnimations has to be listed
// here, or the count never falls back and combatStep stops short of the states for good.
constexpr int ownAnimations[] = {260, 261, 274, 276, 287, 288, 301, 305, 308, 311, 638, 656, 675, 694, 1070};

std::uint32_t now()
{
    return RoamingCombatant::now();
}

bool passed(std::uint32_t deadline)
{
    return tickPassed(now(), deadline);
}

// The value's raw bytes go out, so the type of the field passed in sets the layout of the record.
// Changing a member's type changes the save format.
template <typename T> bool put(std::FILE* stream, const T& value)
{
    return SaveStream::write(&value, sizeof value, 1, stream) == 1;
}

template <typename T> bool get(std::FILE* stream, T& value)
{
    return SaveStream::read(&value, sizeof value, 1, stream) == 1;
}

// The flags a record keeps: the perception flags are worked out again at every step.
constexpr std::uint32_t SavedFlags = DaemonCombatant::Materialised | DaemonCombatant::Materialising |
                                     DaemonCombatant::Appearing | DaemonCombatant::Raising |
                                     DaemonCombatant::CircleBlocked | DaemonCombatant::InSight;

Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

Vector3 worldPosition(const Item& item)
{
    const WorldPoint p = item.getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// Direction 1 and any value out of range share the default clip.
int hitReaction(int direction)
{
    switch (direction) {
    case 0: return 656;
    case 2: return 675;
    case 3: return 694;
    default: return 638;
    }
}

} // namespace

DaemonCombatant::DaemonCombatant(int npc) : Combatant(npc)
{
    Combatant::resetCombatState();
    // The leash is as long as the watch range, and the fight range is two thirds of it: a sight
    // range of 300 gives 300, 300 and 200.
    leashDistance = watchRange = static_cast<float>(record().sightRange);
    fightRange = watchRange * 2.0f * 0.33333334f;
    if (conjured()) {
        state = Fighting;
        tactic = Close;
    }
    engaged = 1;
    reach_ = 1.5f * bodyRadius();
}

DaemonCombatant::~DaemonCombatant() = default;

// The body's flag is read at every call; without a body the daemon counts as not conjured.
bool DaemonCombatant::conjured() const
{
    const Item* body = bodyItem();
    return body && (body->flags() & ConjuredItemFlag);
}

DaemonMovementController* DaemonCombatant::daemonController() const
{
    return dynamic_cast<DaemonMovementController*>(controller());
}

void DaemonCombatant::setInvulnerable(bool on)
{
    const Item* body = bodyItem();
    const Type* type = body ? Type::get(body->type()) : nullptr;
    if (type && type->baseType == KeptInvulnerableBase)
        return;
    if (on)
        record().flags |= NPCFlag::Invulnerable;
    else
        record().flags &= ~NPCFlag::Invulnerable;
}

// True means that the clip was accepted, and only then does lastAnimation change. The tactics
// compare against it so as not to start the same clip twice running.
bool DaemonCombatant::playAnimation(int animation, int blendMs, int startFrame, float speed, int idle)
{
    QOAnimCon* anim = shownBodyAnimator(*this);
    if (!anim || animation == -1)
        return false;
    AnimRequest request = bodyClipRequest(animation, blendMs);
    request.startTime = startFrame;
    request.speed = speed;
    if (!anim->transitionToAnimation(request))
        return false;
    lastAnimation = animation;
    if (idle != -1)
        anim->setIdleAnimation(idle);
    return true;
}

void DaemonCombatant::playOverride(int animation)
{
    // The count and the override go up only for a clip that started, because onAnimEnd takes them
    // down again when it ends.
    if (!playAnimation(animation, 150, 0, 1.0f, -1))
        return;
    ++pendingAnimations;
    if (QOMovementCon* c = controller())
        c->beginAnimationOverride();
}

void DaemonCombatant::setState(std::int32_t next)
{
    // Every call restarts the attack count, even one that names the current state. That is why the
    // callers test for a change first.
    attackCount = 0;
    state = next;
}

int DaemonCombatant::rangeBand() const
{
    return has(InFight) ? 2 : has(InWatch) ? 1 : 0;
}

void DaemonCombatant::resetAnchor()
{
    std::int32_t home[3] = {};
    record().getHomePosition(home);
    post = Vector3(static_cast<float>(home[0]), static_cast<float>(home[1]), static_cast<float>(home[2]));
}

void DaemonCombatant::anchorPost()
{
    // The post is taken from the home position once, at first need, and then stays until ReAnchor
    // is set again.
    if (!has(ReAnchor))
        return;
    resetAnchor();
    flags &= ~ReAnchor;
}

bool DaemonCombatant::combatStep(std::uint32_t frameStep)
{
    // The order matters: the post must be known before the leash is measured from it, and the fade
    // runs ahead of the stun test, so a stunned daemon still goes on materialising.
    anchorPost();
    if (has(Materialising))
        stepMaterialise(frameStep);
    updatePerception();
    // A seen target that has just crossed into fighting range starts the fight from any other
    // state, Returning included. A walk under way is not cut here; the flag makes shouldPursue end
    // it when next asked.
    if (has(EnteredFight) && state != Fighting && targetItem.get() && has(InSight)) {
        setState(Fighting);
        if (isPathing())
            flags |= StopPursuit;
    }
    if (!tickStun(frameStep))
        return false;
    // The contact callback only marks the blow, and it is dealt here in the next step that is not
    // stunned.
    if (has(StrikeDue)) {
        Combatant::attack();
        playCreatureSound(CreatureSound::Attack);
        if (combatSystem)
            combatSystem->strike(*this, StrikeKind);
        flags &= ~StrikeDue;
    }
    // Perception and queued blows go on during a clip, but no state acts until the last pending
    // clip has ended.
    if (pendingAnimations != 0)
        return false;
    if (state != Returning && !conjured()) {
        const bool live = targetItem.get() != nullptr;
        // A fight once begun goes on while the target lives on as an item, even outside
        // fightRange. With ranges of 300 and 200, a target at 250 is watched at first, fought at
        // 190, and still fought when it backs off to 250. Returning is left alone here.
        if ((state == Fighting || has(InFight)) && live) {
            if (state != Fighting)
                setState(Fighting);
        } else if (has(InWatch) && live) {
            if (state != Watching)
                setState(Watching);
        } else if (state != Dormant) {
            setState(Dormant);
        }
    }
    switch (state) {
    case Dormant: stepDormant(); break;
    case Watching: stepWatching(); break;
    case Fighting: attack(); break;
    case Returning: stepReturning(); break;
    default: break;
    }
    return false;
}

bool DaemonCombatant::save(std::FILE* stream) const
{
    // One clock reading serves all the deadlines. They are stored as milliseconds left, because
    // the tick count of this run means nothing in the next.
    const std::uint32_t t = now();
    bool ok = Combatant::save(stream) && put(stream, ownSaveVersion) && put(stream, state) && put(stream, tactic) &&
              put(stream, flags & SavedFlags) && put(stream, circleRight) && put(stream, ticksLeft(t, circleSwitchTime)) &&
              put(stream, circleBlockedCount) && put(stream, ticksLeft(t, nextDecisionTime)) &&
              put(stream, ticksLeft(t, appearHoldUntil)) && put(stream, ticksLeft(t, raiseHoldUntil)) &&
              put(stream, ticksLeft(t, nextRaiseTime)) && put(stream, ticksLeft(t, guardUntil)) &&
              put(stream, liveServants) && put(stream, freeServantSlot) && put(stream, lostServants);
    for (std::size_t slot = 0; slot < servants.size(); ++slot)
        ok = ok && put(stream, servants[slot].save()) && put(stream, servantHitPoints[slot]) &&
             put(stream, previousServantHitPoints[slot]);
    // From version 2: the post, once taken (a home the body does not keep is where it stood then).
    const std::uint32_t anchored = has(ReAnchor) ? 0 : 1;
    return ok && put(stream, anchored) && put(stream, post.x) && put(stream, post.y) && put(stream, post.z);
}

bool DaemonCombatant::load(std::FILE* stream)
{
    if (!Combatant::load(stream))
        return false;
    if (loadedVersion() >= firstBaseVersionWithOwnFields) {
        // The daemon's own fields are read into locals and checked before any member changes, so a
        // short or invalid record leaves them as they were. The base part has already been loaded
        // by then.
        std::int32_t version = 0, savedState = 0, savedTactic = 0, right = 0, blocked = 0, live = 0, free = 0, lost = 0;
        std::uint32_t savedFlags = 0, left[6] = {};
        if (!get(stream, version) || version < 1 || version > ownSaveVersion || !get(stream, savedState) ||
            !get(stream, savedTactic) || !get(stream, savedFlags) || !get(stream, right) || !get(stream, left[0]) ||
            !get(stream, blocked) || !get(stream, left[1]) || !get(stream, left[2]) || !get(stream, left[3]) ||
            !get(stream, left[4]) || !get(stream, left[5]) || !get(stream, live) || !get(stream, free) ||
            !get(stream, lost))
            return false;
        std::array<std::uint32_t, servantSlots> handles{};
        std::array<std::int32_t, servantSlots> hitPoints{}, previous{};
        for (std::size_t slot = 0; slot < servants.size(); ++slot)
            if (!get(stream, handles[slot]) || !get(stream, hitPoints[slot]) || !get(stream, previous[slot]))
                return false;
        std::uint32_t anchored = 0;
        Vector3 savedPost;
        if (version >= 2 &&
            (!get(stream, anchored) || !get(stream, savedPost.x) || !get(stream, savedPost.y) || !get(stream, savedPost.z)))
            return false;
        // A state or tactic outside the daemon's sets would step nothing for good.
        if (savedState < Dormant || savedState > Dead || savedTactic < Raise || savedTactic > Close)
            return false;
        const std::uint32_t t = now();
        // With 1500 ms left and the clock at 10000, the deadline becomes 11500. Nothing left gives
        // 0, the value used elsewhere for a deadline already due.
        const auto deadline = [t](std::uint32_t msLeft) { return msLeft ? t + msLeft : 0u; };
        state = savedState;
        tactic = savedTactic;
        flags = (flags & ~SavedFlags) | (savedFlags & SavedFlags);
        circleRight = right;
        circleSwitchTime = deadline(left[0]);
        circleBlockedCount = blocked;
        nextDecisionTime = deadline(left[1]);
        appearHoldUntil = deadline(left[2]);
        raiseHoldUntil = deadline(left[3]);
        nextRaiseTime = deadline(left[4]);
        guardUntil = deadline(left[5]);
        // The free slot is used as an index into servants, so its upper limit is one below that of
        // the live count.
        liveServants = std::clamp(live, 0, servantSlots);
        freeServantSlot = std::clamp(free, 0, servantSlots - 1);
        lostServants = std::max(lost, 0);
        // A version 1 record, or one saved before the post was taken, takes it from the home.
        if (anchored != 0 && std::isfinite(savedPost.x) && std::isfinite(savedPost.y) && std::isfinite(savedPost.z)) {
            post = savedPost;
            flags &= ~ReAnchor;
        }
        for (std::size_t slot = 0; slot < servants.size(); ++slot) {
            servants[slot].load(handles[slot]);
            servantHitPoints[slot] = hitPoints[slot];
            previousServantHitPoints[slot] = previous[slot];
        }
        return true;
    }
    // Only its body keeps the opacity of a materialising the save cut short; a daemon that meets its
    // foe within fighting range at once would otherwise never start it again.
    const Item* body = bodyItem();
    if (body && (body->flags() & Item::flagHidden) && !conjured())
        flags |= Materialising;
    return true;
}

void DaemonCombatant::updatePerception()
{
    // The countdown runs from 10 to 0 and starts over, so sight is tested once in eleven steps. In
    // between, InSight keeps the last answer.
    if (--perceptionCountdown < 0)
        perceptionCountdown = 10;
    // Last step's membership moves to the Was bits before the new distances are judged. The
    // Entered bits are cleared each time and so last for a single step.
    flags &= ~(WasInWatch | WasInFight | EnteredWatch | EnteredFight);
    if (has(InWatch))
        flags |= WasInWatch;
    if (has(InFight))
        flags |= WasInFight;
    targetItem = ItemHandle();
    if (decideAction(true, true) && target != -1)
        if (const Combatant* other = combatantOf(target))
            targetItem = ItemHandle(other->bodyItem());
    const Item* aimed = targetItem.get();
    if (!aimed) {
        // InSight is not cleared with the bands, so code that reads it has to check targetItem as
        // well.
        flags &= ~(InWatch | InFight);
        return;
    }
    if (perceptionCountdown == 0) {
        flags &= ~InSight;
        if (canSee(target))
            flags |= InSight;
    }
    targetPosition = worldPosition(*aimed);
    targetDistance = (targetPosition - position()).length();
    // Sets one range's bits: in while the target is nearer than the range, entered just on the
    // step that it comes in.
    const auto band = [this](bool within, std::uint32_t in, std::uint32_t was, std::uint32_t entered) {
        if (!within) {
            flags &= ~in;
            return;
        }
        if (!has(was))
            flags |= entered;
        flags |= in;
    };
    band(targetDistance < watchRange, InWatch, WasInWatch, EnteredWatch);
    band(targetDistance < fightRange, InFight, WasInFight, EnteredFight);
}

void DaemonCombatant::stepMaterialise(std::uint32_t frameStep)
{
    if (has(Materialised))
        return;
    Item* body = bodyItem();
    if (!body)
        return;
    // A 40 ms step adds 10, so a fade from 0 takes 26 steps, about a second. Steps of 3 ms or less
    // add 1, since the division would give 0 and stall the fade.
    const std::int32_t grow = frameStep <= 3 ? 1 : static_cast<std::int32_t>(frameStep / 4);
    const std::int32_t level = body->getProperty(OpacityProperty) + grow;
    if (level > 254) {
        body->setProperty(OpacityProperty, 255);
        flags = (flags & ~Materialising) | Materialised;
        setInvulnerable(true);
    } else {
        body->setProperty(OpacityProperty, level);
    }
    body->setFlagWord(body->flags() | Item::flagHidden);
}

void DaemonCombatant::stepDormant()
{
    if (!conjured() && !has(Materialised | Materialising))
        flags |= Materialising;
}

void DaemonCombatant::stepWatching()
{
    if (!targetItem.get())
        return;
    if (has(InSight))
        turnToward(target);
    if (!conjured() && !has(Materialised | Materialising))
        flags |= Materialising;
    // The notice sound comes on entering the range and then again at random intervals of 2 to 6 s.
    if (has(InSight) && (has(EnteredWatch) || passed(nextDecisionTime))) {
        playCreatureSound(CreatureSound::Notice);
        nextDecisionTime = now() + static_cast<std::uint32_t>(randomInRange(2000, 6000));
    }
}

void DaemonCombatant::stepReturning()
{
    if (!conjured() && !has(Materialised | Materialising))
        flags |= Materialising;
    // The move back to the post waits until the fade is complete. The present yaw is kept, and the
    // daemon then goes dormant there.
    if (!has(Materialised))
        return;
    if (QOMovementCon* c = controller())
        c->cacheIn(post, c->getYaw(), false);
    setState(Dormant);
}

void DaemonCombatant::attack()
{
    fightingStep();
}

void DaemonCombatant::fightingStep()
{
    if (!targetItem.get() || !has(InSight))
        return;
    // Runs once per completed fade, because it trades Materialised for Appearing. The daemon holds
    // still for 3 s and is guarded for 8 s, so 5 s of the guard remain once it can act.
    if (has(Materialised)) {
        setInvulnerable(true);
        if (Item* body = bodyItem()) {
            float parameters[12];
            std::fill(std::begin(parameters), std::end(parameters), -1.0f);
            createWorldEffectAtItem(AppearanceEffect, 0, body, parameters);
        }
        flags = (flags & ~Materialised) | Appearing;
        guardUntil = now() + 8000;
        appearHoldUntil = now() + 3000;
    }
    bool justShown = false;
    if (has(Appearing)) {
        if (!passed(appearHoldUntil))
            return;
        flags &= ~Appearing;
        // Clearing the deadline asks for a decision in this same step, and justShown makes that
        // decision a threat.
        nextDecisionTime = 0;
        justShown = true;
    }
    if (has(Raising)) {
        if (!passed(raiseHoldUntil))
            return;
        nextDecisionTime = 0;
        flags &= ~Raising;
    }
    // countServants raises lostServants when one has died since the last step, so the total is
    // compared around the call. A loss forces the taunt, and a decision due at the same moment
    // keeps it.
    const std::int32_t lostBefore = lostServants;
    countServants();
    const bool lost = lostServants > lostBefore;
    if (lost)
        tactic = Taunt;
    if (passed(nextDecisionTime) && !conjured()) {
        if (justShown)
            tactic = Threaten;
        else if (!lost)
            chooseTactic();
        nextDecisionTime = now() + static_cast<std::uint32_t>(randomInRange(2000, 6000));
    }
    switch (tactic) {
    case Raise: tacticRaise(); break;
    case Threaten: tacticThreaten(); break;
    case Taunt: tacticTaunt(); break;
    case Circle: tacticCircle(); break;
    case Close: tacticClose(); break;
    default: break;
    }
    // This copy must follow the count. Made earlier, it would hide the drop to zero by which a
    // servant's death is noticed.
    previousServantHitPoints = servantHitPoints;
}

void DaemonCombatant::chooseTactic()
{
    // The more servants lost, the likelier the daemon closes in: after three losses the roll is 0
    // to 1 and the chance one half, after five it is 0 to 3 and three quarters.
    if (lostServants > 2 && randomInRange(0, lostServants - 2) != 0) {
        tactic = Close;
        return;
    }
    if (liveServants == 0) {
        tactic = passed(nextRaiseTime) ? Raise : Close;
        return;
    }
    if (liveServants == 1 && passed(nextRaiseTime)) {
        tactic = Raise;
        return;
    }
    // Two threats are not chosen in a row here, because a daemon that is already threatening falls
    // through to circling.
    if (randomInRange(0, 1) == 0 && tactic != Threaten) {
        tactic = Threaten;
        return;
    }
    // Only a fresh circling draws a side and restarts the timer; one that is chosen again carries
    // on as it was.
    if (tactic != Circle) {
        circleRight = randomInRange(0, 1);
        circleSwitchTime = now() + 2000;
        circleBlockedCount = 0;
    }
    tactic = Circle;
}

void DaemonCombatant::countServants()
{
    liveServants = 0;
    for (std::size_t slot = 0; slot < servants.size(); ++slot) {
        const Item* servant = servants[slot].get();
        const int npc = servant ? servant->type() : -1;
        // The servant's item type serves as its NPC number, so it is checked against the table's
        // size before the lookup.
        const bool alive = npc >= 0 && npc < NPCRecord::tableSize && !(npcTable[npc].flags & NPCFlag::Dead) &&
                           npcTable[npc].hitPoints > 0;
        if (alive) {
            ++liveServants;
            servantHitPoints[slot] = npcTable[npc].hitPoints;
        } else {
            // The last slot without a living servant wins; if all are taken the old value stays.
            freeServantSlot = static_cast<std::int32_t>(slot);
            servantHitPoints[slot] = 0;
        }
        // Dropping from above zero to zero counts as one loss, and the handle is let go so that
        // the slot no longer refers to the dead servant.
        if (servantHitPoints[slot] == 0 && previousServantHitPoints[slot] > 0) {
            ++lostServants;
            servants[slot] = ItemHandle();
        }
    }
    // Invulnerability ends when no servant lives and the 8 s guard has run out. A conjured daemon
    // loses it at every count.
    if ((liveServants == 0 && passed(guardUntil)) || conjured())
        setInvulnerable(false);
}

void DaemonCombatant::tacticRaise()
{
    // One try per 30 s: the tactic runs every step until the next decision, and a raising that
    // failed must not make and destroy a marker and ask for the spell at every one of them.
    if (!passed(nextRaiseTime))
        return;
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
    Vector3 point;
    DaemonMovementController* c = daemonController();
    if (c && c->findRaisePoint(targetPosition, point)) {
        // The roll has 21 outcomes, so the rare servant comes once in 21 raisings on average.
        const int servant = randomInRange(0, 20) == 5 ? RareServant : Servant;
        // The marker only gives the spell a target at the chosen point, and it is destroyed right
        // after the cast whether or not a spell came of it.
        raiseMarker = createItemAt(MarkerType, WorldPoint(point), Quaternion::identity, MarkerFlags);
        if (Item* marker = raiseMarker.get()) {
            // Mana is filled up first, so the cast cannot fail for want of it.
            record().mana = record().maxMana;
            const CreatureCast cast = CreatureSpellCaster::castSpell(
                bodyItem(), RaiseSpell, marker, static_cast<std::uint32_t>(servant) << 16, RaiseAnimation, 0);
            raiseMarker.destroy();
            if (cast.spell) {
                servants[static_cast<std::size_t>(std::clamp(freeServantSlot, 0, servantSlots - 1))] = cast.created;
                setInvulnerable(true);
                raiseHoldUntil = now() + 3000;
                flags |= Raising;
            }
        }
    }
    nextRaiseTime = now() + 30000;
}

void DaemonCombatant::tacticThreaten()
{
    QOMovementCon* c = controller();
    if (c) {
        // The stop comes before the turn, as the other way round it would cancel the turn just
        // ordered.
        c->resetCommands(false);
        c->facePoint(targetPosition, -1);
    }
    const int animation = threatenAnimations[randomInRange(0, 7)];
    if (animation != lastAnimation && playAnimation(animation, 150, 0, 1.0f, -1)) {
        ++pendingAnimations;
        if (c)
            c->beginAnimationOverride();
        playCreatureSound(CreatureSound::Notice);
    }
    // The pending clip holds the states back, so the new decision is in effect made when the clip
    // ends. If the roll repeated the last clip, it is made at the next step.
    nextDecisionTime = 0;
}

void DaemonCombatant::tacticTaunt()
{
    QOMovementCon* c = controller();
    if (c)
        c->resetCommands(false);
    const int animation = tauntAnimations[randomInRange(0, 4)];
    if (animation != lastAnimation && playAnimation(animation, 150, 0, 1.0f, -1)) {
        ++pendingAnimations;
        if (c)
            c->beginAnimationOverride();
        playCreatureSound(CreatureSound::Threaten);
    }
    nextDecisionTime = 0;
}

void DaemonCombatant::tacticCircle()
{
    QOMovementCon* c = controller();
    if (passed(circleSwitchTime) || has(CircleBlocked)) {
        // A second bump in a row asks for another tactic, while a change of side by the 2 s timer
        // clears the count. Either way the direction is reversed.
        if (has(CircleBlocked)) {
            if (++circleBlockedCount > 1)
                nextDecisionTime = 0;
        } else {
            circleBlockedCount = 0;
        }
        flags &= ~CircleBlocked;
        circleRight = circleRight ? 0 : 1;
        if (c)
            c->resetCommands(false);
        circleSwitchTime = now() + 2000;
    }
    if (!c)
        return;
    // After three bumps the daemon stops stepping sideways and just keeps facing its target.
    if (circleBlockedCount < 3) {
        if (circleRight)
            c->moveRight(-1, 0);
        else
            c->moveLeft(-1, 0);
    }
    c->facePoint(targetPosition, -1);
}

void DaemonCombatant::tacticClose()
{
    // The new state takes effect at the next step; the rest of this one still approaches or
    // strikes.
    if (attacksExhausted() && !conjured())
        setState(Returning);
    if (distanceTo(target, true, true) >= CloseDistance) {
        if (has(InSight))
            approachTarget(target, 0.0f, 0, false, false);
        return;
    }
    // The tolerance is 15 degrees, and the daemon turns until it is within that before it strikes.
    if (!isFacing(target, StrikeFacing)) {
        turnToward(target);
        return;
    }
    if (has(InSight)) {
        QOMovementCon* c = controller();
        const float scale = c && c->getScale() > 0.0f ? c->getScale() : 1.0f;
        // Unlike the other clips this one has no blend and starts at 150. A larger body swings
        // more slowly: at scale 2 the clip runs at half speed.
        if (CloseAttack != lastAnimation && playAnimation(CloseAttack, 0, 150, 1.0f / scale, -1)) {
            ++pendingAnimations;
            if (c)
                c->beginAnimationOverride();
        }
    } else if (!conjured()) {
        setState(Returning);
    }
}

void DaemonCombatant::onAnimContact(int animation, int marker)
{
    if (animation == CloseAttack && marker == BlowMarker)
        flags |= StrikeDue;
}

void DaemonCombatant::onAnimEnd(int animation)
{
    // Once a clip has ended it may be chosen again.
    if (animation == lastAnimation)
        lastAnimation = -1;
    if (std::find(std::begin(ownAnimations), std::end(ownAnimations), animation) == std::end(ownAnimations))
        return;
    // Movement is handed back when the last counted clip ends, not at the first. The test above
    // zero keeps a stray end from driving the count negative.
    if (pendingAnimations > 0 && --pendingAnimations == 0)
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
}

void DaemonCombatant::onMoveCollision(int /*value1*/, int /*value2*/)
{
    flags |= CircleBlocked;
}

bool DaemonCombatant::shouldPursue(const Combatant* /*target*/) const
{
    // The check is asked through a const hook; it steers this daemon.
    auto& self = const_cast<DaemonCombatant&>(*this);
    QOMovementCon* c = controller();
    // A loaded daemon's walk asks before the daemon's first step.
    self.anchorPost();
    if (has(StopPursuit)) {
        self.flags &= ~StopPursuit;
        if (c)
            c->resetCommands(false);
        return false;
    }
    // Too far from its post, the daemon gives up the chase: with a leash of 300 a position 301
    // away sends it back. Fading in starts with it, since stepReturning waits for that to finish.
    if (state == Fighting && !conjured() && (position() - post).length() > leashDistance) {
        self.setState(Returning);
        if (c)
            c->resetCommands(false);
        self.flags |= Materialising;
        playCreatureSound(CreatureSound::Threaten);
        self.playOverride(LeashAnimation);
        return false;
    }
    // A target that comes into fighting range on the way back stops the walk and reopens the
    // fight.
    if (state == Returning && has(EnteredFight)) {
        if (c)
            c->resetCommands(false);
        self.setState(Fighting);
        return false;
    }
    return true;
}

void DaemonCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    playCreatureSound(CreatureSound::GetHit);
    if (state == Dead)
        return;
    // A hit draws the daemon into the fight from outside fighting range too, provided that its
    // target is in sight.
    if (state != Fighting && targetItem.get() && has(InSight)) {
        setState(Fighting);
        if (isPathing())
            flags |= StopPursuit;
    }
    // While a clip is pending, half of the hits show no reaction, so steady blows do not interrupt
    // every action. A reaction equal to the last clip is not restarted either.
    if (pendingAnimations != 0 && randomInRange(0, 1) == 1)
        return;
    const int reaction = hitReaction(hitDirection);
    if (reaction == lastAnimation)
        return;
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
    playOverride(reaction);
}

void DaemonCombatant::die()
{
    QOMovementCon* c = controller();
    if (c) {
        // Movement is stopped and overridden before the death clip starts, so that no walk carries
        // on beneath it.
        c->resetCommands(false);
        c->hideShadow();
        c->beginAnimationOverride();
    }
    if (playAnimation(DeathAnimation, 150, 0, 1.0f, -1))
        ++pendingAnimations;
    playCreatureSound(CreatureSound::DeathNormal);
    setState(Dead);
    if (Item* body = bodyItem()) {
        // The body stops being solid at once, while the fade runs only if a handler for it is
        // installed.
        body->maskFlags(~Item::flagSolid);
        if (itemFades.fadeOut)
            itemFades.fadeOut(-1, 2000, body, 12, 1200, 100);
    }
    const Vector3 at = position();
    spawnHitEffects(at, at, true, false, 1.0f, 1.0f, 0);
    Combatant::die();
}
