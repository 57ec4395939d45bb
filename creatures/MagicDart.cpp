/*
 * Runs a flying creature that circles a target and rams it. Whenever it has a target, combatStep
 * first refreshes the item, the aim point, the horizontal distance and whether a dive may start,
 * then lets the current state act on them, so circle and dive rely on values from the same step.
 * setState does the work of entering a state, while circle, dive and bob do that of a single step.
 * Turn rate and speed can be set only through the dart's own controller class.
 */
#include "creatures/MagicDart.h"

#include "core/TickCount.h"
#include "creatures/MagicDartMovementController.h"
#include "creatures/RoamingCombatant.h"
#include "motion/collision/CollisionObject.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemGroupRegistry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float QuarterTurn = 1.570795f;
constexpr float TargetHeightShare = 0.7f;
constexpr float ContactGap = 0.5f;
constexpr float DiveTurnRate = 100.0f;
constexpr std::uint32_t SightCheckMs = 200;
constexpr std::uint32_t CircleBeforeDiveMs = 1000;

std::uint32_t now()
{
    return RoamingCombatant::now();
}

Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

Vector3 worldPosition(const Item& item)
{
    const WorldPoint p = item.getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

float elementHeight(Item& item)
{
    const Element* element = item.getElement();
    return element ? element->cylinderHeight : 0.0f;
}

} // namespace

CreatureCombatant55::CreatureCombatant55(int npc) : Combatant(npc)
{
    Combatant::resetCombatState();
    noticeRange = static_cast<float>(record().sightRange);
    engaged = 1;
    maxAttacks = 4;
    reach_ = 15.0f;
}

CreatureCombatant55::~CreatureCombatant55() = default;

MagicDartMovementController* CreatureCombatant55::dartController() const
{
    return dynamic_cast<MagicDartMovementController*>(controller());
}

float CreatureCombatant55::turnRateAt(float distance, float range)
{
    if (!(range > 0.0f))
        return MaxTurnRate;
    // With a range of 1000, a distance of 500 gives 0.524 + 0.5 * 12.043, about 6.545. Beyond the
    // range the sum falls under the minimum and the clamp holds it there.
    const float rate = MinTurnRate + (1.0f - distance / range) * (MaxTurnRate - MinTurnRate);
    return std::clamp(rate, MinTurnRate, MaxTurnRate);
}

void CreatureCombatant55::setState(std::int32_t next)
{
    // The state field changes only at the end, so the cases can still compare it with the state
    // being left. Asking for the current state again does no entry work.
    QOMovementCon* c = controller();
    Item* body = bodyItem();
    if (state == Circle && next != Circle && body)
        body->stopSound();
    if (next != state) {
        switch (next) {
        case Hover:
            // A dive that lost its target stops passing through things.
            if (state == Dive)
                endPassThrough();
            if (c) {
                c->setTravelType(QOMovementCon::WALK, false);
                c->setYaw(c->getYaw());
            }
            break;
        case Circle:
            if (c)
                c->setTravelType(QOMovementCon::FLY, false);
            diveAllowedTime = now() + CircleBeforeDiveMs;
            if (body)
                body->playSoundForType(creatureSoundName(CreatureSound::Notice), body->type(), 1);
            break;
        case Dive:
            // The goal is fixed here: aimPoint goes on following the target during the dive, but
            // the dart flies to where it was aimed at the start.
            diveGoal = aimPoint;
            if (MagicDartMovementController* dart = dartController())
                dart->setTurnRate(DiveTurnRate);
            if (c)
                c->setCollisionOff(true);
            if (body)
                body->maskFlags(~Item::flagSolid);
            if (c)
                c->moveTo(diveGoal, -1, 0, true);
            if (MagicDartMovementController* dart = dartController())
                dart->setTargetSpeed(DiveSpeed);
            if (itemGroupRegistry)
                trailGroup = itemGroupRegistry->createGroup(20, 255, 0);
            playCreatureSound(CreatureSound::Attack);
            break;
        default:
            break;
        }
    }
    state = next;
}

void CreatureCombatant55::circle()
{
    // Each call moves the goal a quarter turn on from the present yaw, so the dart keeps turning
    // instead of settling on a heading.
    if (QOMovementCon* c = controller())
        c->setTargetYaw(c->getYaw() + QuarterTurn, -1, false);
    if (MagicDartMovementController* dart = dartController())
        dart->setTurnRate(turnRateAt(targetDistance, noticeRange));
    bob();
}

void CreatureCombatant55::bob()
{
    // Half the remaining gap is closed at each call: from 0 towards 80 it goes 40, 60, 70. The
    // sine then adds a swing of 10 units either way with a period of two seconds.
    if (cruiseHeight != aimPoint.z)
        cruiseHeight += (aimPoint.z - cruiseHeight) * 0.5f;
    bobHeight = cruiseHeight + 10.0f * std::sin(static_cast<float>(now()) * 0.001f * 3.14159f);
    Item* body = bodyItem();
    QOMovementCon* c = controller();
    if (!body || !c)
        return;
    Vector3 goal = worldPosition(*body);
    goal.z = bobHeight;
    c->moveTo(goal, -1, 0, false);
    if (MagicDartMovementController* dart = dartController())
        dart->setTargetSpeed(BobSpeed);
}

bool CreatureCombatant55::canDive()
{
    if (!tickReached(now(), diveAllowedTime))
        return false;
    const QOMovementCon* c = controller();
    if (!c)
        return false;
    Vector3 way = aimPoint - c->getPositionRef();
    const float length = way.length();
    if (length > 0.0f)
        way = way * (1.0f / length);
    // Into the dart's frame: turned back by its yaw about z.
    const float yaw = c->getYaw();
    // Straight ahead is +y in this frame. For a level target the limit on x admits about 11.5
    // degrees to either side; a target straight above, or at no distance, leaves y at 0 and is
    // refused.
    const float x = way.x * std::cos(-yaw) - way.y * std::sin(-yaw);
    const float y = way.x * std::sin(-yaw) + way.y * std::cos(-yaw);
    if (!(std::fabs(x) < 0.2f && y > 0.0f))
        return false;
    const Combatant* other = combatantOf(target);
    const QOMovementCon* theirs = other ? other->controller() : nullptr;
    if (!theirs || theirs->isIdle())
        return false;
    // Tested last, so the sweep's time slot is used up only when the other conditions hold.
    // combatStep asks in whatever state the dart is, but only circling acts on the answer.
    if (!tickPassed(now(), nextSightCheckTime))
        return false;
    nextSightCheckTime = now() + SightCheckMs;
    return lineToTargetClear();
}

bool CreatureCombatant55::lineToTargetClear()
{
    Item* body = bodyItem();
    CollisionObject* physics = CollisionObject::ofShownItem(body);
    if (!physics)
        return false;
    Vector3 stop;
    if (physics->sweep(stop, worldPosition(*body), aimPoint, 0.0f, 0) >= 1.0f)
        return true;
    const Item* met = physics->hitItem.get();
    return met && met == targetItem.get();
}

void CreatureCombatant55::strikeAndDie()
{
    Combatant::attack();
    if (combatSystem)
        combatSystem->strike(*this, StrikeKind);
    die();
}

void CreatureCombatant55::dive()
{
    if (Item* body = bodyItem(); body && itemGroupRegistry)
        itemGroupRegistry->spawnAt(trailGroup, ItemHandle(body), TrailType, Vector3(1.0f, 1.0f, 1.0f), 0, true);
    // The gap is horizontal, less both reaches: with 15 for the dart and 30 for the target,
    // contact comes below a distance of 45.5, whatever the height.
    if (contactGap() < ContactGap) {
        strikeAndDie();
        return;
    }
    QOMovementCon* c = controller();
    if (!c || !c->isIdle())
        return;
    // setState ends the pass-through only on the way from Dive to Hover, so going back to Circle
    // needs this call.
    endPassThrough();
    setState(Circle);
}

void CreatureCombatant55::endPassThrough()
{
    if (QOMovementCon* c = controller())
        c->setCollisionOff(false);
    if (Item* body = bodyItem())
        body->setFlagWord(body->flags() | Item::flagSolid);
}

bool CreatureCombatant55::load(std::FILE* stream)
{
    if (!Combatant::load(stream))
        return false;
    // A dive leaves its turn rate and the collisions off on the controller's record, and its goal
    // as the controller's move: the dart goes on diving, its trail in a group of its own, and
    // collides again when the dive ends.
    MagicDartMovementController* dart = dartController();
    // Circling rates are clamped to MaxTurnRate, far below DiveTurnRate, so this rate marks a
    // dive. The state is set directly, since setState would start a new move to an aimPoint that
    // is not yet known.
    if (dart && dart->turnRate() == DiveTurnRate && (dart->abilities() & QOMovementCon::NoCollis)) {
        state = Dive;
        trailGroup = itemGroupRegistry ? itemGroupRegistry->createGroup(20, 255, 0) : 0;
    }
    return true;
}

bool CreatureCombatant55::combatStep(std::uint32_t frameStep)
{
    targetItem = ItemHandle();
    bool diveReady = false;
    if (decideAction(true, true) && target != -1) {
        if (const Combatant* other = combatantOf(target); other && other->bodyItem()) {
            Item* aimed = other->bodyItem();
            targetItem = ItemHandle(aimed);
            aimPoint = worldPosition(*aimed);
            aimPoint.z += TargetHeightShare * elementHeight(*aimed);
            Vector3 flat = aimPoint;
            if (const Item* body = bodyItem()) {
                flat = aimPoint - worldPosition(*body);
                // Zero stands for a height not yet taken: the first step with a target starts it
                // at the body's own z, from which bob works towards the target's.
                if (cruiseHeight == 0.0f)
                    cruiseHeight = worldPosition(*body).z;
            }
            flat.z = 0.0f;
            targetDistance = flat.length();
            targetReach = other->reach_;
            diveReady = canDive();
        }
    }
    if (!targetItem.get())
        targetDistance = 99999.0f;
    // While tickStun returns false the states do not act, though the target fields above are
    // already refreshed.
    if (!tickStun(frameStep))
        return false;
    if (!targetItem.get())
        setState(Hover);
    switch (state) {
    case Hover:
        if (targetDistance < noticeRange) {
            setState(Circle);
            circle();
        } else {
            hover();
        }
        break;
    case Circle:
        if (diveReady) {
            setState(Dive);
            dive();
        } else {
            circle();
        }
        break;
    case Dive:
        dive();
        break;
    default:
        break;
    }
    return false;
}

void CreatureCombatant55::die()
{
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
    // Going through setState also stops the circling sound when the dart dies in that state.
    setState(Dead);
    if (Item* body = bodyItem())
        body->maskFlags(~Item::flagSolid);
    record().stateFlags |= NPCStateFlag::DestroyBodyWithCombatant;
    Combatant::die();
}
