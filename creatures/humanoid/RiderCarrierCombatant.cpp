/*
 * Runs a fighter that bears a second body on its model and attacks by commanding a moving support
 * instead of swinging. resetCombatState creates the rider at the attach point and pauses its
 * movement controller. combatStep waits until the body has lost StillFlag, then passes the rider
 * to the body with use() and gives up the handle, before the base class takes its own step. The
 * distance tests share one measure to the target but have different limits.
 */
#include "creatures/humanoid/RiderCarrierCombatant.h"

#include "creatures/HumanoidHooks.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/MovingSupport.h"
#include "npc/CombatSystem.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

namespace {

constexpr float RiderStepUp = 2.0f;
constexpr std::uint32_t CorpseFadeStepMs = 70;
constexpr std::uint32_t CorpseSinkStepMs = 40;

} // namespace

RiderCarrierCombatant::RiderCarrierCombatant(int npc) : Combatant(npc) {}

void RiderCarrierCombatant::attack()
{
    Combatant::attack();
    if (MovingSupport* support = MovingSupport::findBySupport(bodyItem()))
        support->command(AttackCommand, nullptr, 0, false);
}

void RiderCarrierCombatant::die()
{
    Combatant::die();
    Item* body = bodyItem();
    if (!body)
        return;
    // The new word starts from the present flags, so bits other than these three keep their value.
    body->setFlagWord((body->flags() & ~Item::flagSolid) | RemainsFlag | BusyFlag);
    if (itemFades.fadeOut)
        itemFades.fadeOut(-1, 0, body, CorpseFadeStepMs, 0, CorpseSinkStepMs);
}

void RiderCarrierCombatant::markBusy()
{
    if (Item* body = bodyItem())
        body->setFlagWord(body->flags() | BusyFlag);
}

void RiderCarrierCombatant::onAttackedBy(Combatant* /*attacker*/)
{
    markBusy();
}

bool RiderCarrierCombatant::shouldPursue(const Combatant* other) const
{
    // Pursuit and attack overlap: at 1500 units both tests hold, at 1100 only the attack's does.
    // With no opponent given the answer is yes.
    return !other || distanceTo(other->npcIndex, true, true) >= PursueFrom;
}

bool RiderCarrierCombatant::readyToAttack() const
{
    const float distance = distanceTo(target, true, true);
    // The near limit is included and the far one is not: 1000 passes, 1700 does not.
    return distance >= NearestAttack && distance < FarthestAttack;
}

void RiderCarrierCombatant::resetCombatState()
{
    engaged = 1;
    arriveDistance = 1024.0f;
    Item* body = bodyItem();
    if (!body)
        return;
    // Brought up to date before the attach point is read, so the point belongs to the present
    // pose. Without the hook the rider starts from the carrier's own position.
    if (Element* model = body->getElement())
        model->update();
    Vector3 point = position();
    float turn = 0.0f;
    if (const HumanoidHooks& hooks = HumanoidHooks::get(); hooks.attachPoint)
        hooks.attachPoint(body, RiderPoint, point, turn);
    // Each failed try moves the point up by 2, so the sixteenth and last is 30 units above the
    // first. A rider still held from before is kept, and no second one is made.
    for (int attempt = 0; attempt < RiderTries && !rider.get(); ++attempt) {
        rider = createItemAt(RiderType, WorldPoint(point), bodyItem()->getOrientation(), RiderFlags);
        point.z += RiderStepUp;
    }
    Item* carried = rider.get();
    if (!carried || !(carried->flags() & Item::flagShown))
        return;
    if (QOMovementCon* c = QOMovementCon::controllerOf(rider)) {
        c->setAbilities(c->abilities() & ~static_cast<std::uint32_t>(QOMovementCon::FallWalk));
        c->pause();
    }
}

void RiderCarrierCombatant::takeCombatCylinder(Element& model)
{
    model.baseCylinderHeight = 2.0f * model.cylinderHeight;
    model.baseCylinderRadius = model.cylinderRadius;
    // A collision radius of 40 gives a reach of 60.
    reach_ = 1.5f * model.cylinderRadius;
}

bool RiderCarrierCombatant::combatStep(std::uint32_t frameStep)
{
    Item* body = bodyItem();
    if (body && !(body->flags() & StillFlag)) {
        if (Element* model = body->getElement())
            takeCombatCylinder(*model);
        // A rider without a controller yet keeps its handle, and the hand-over is tried again at
        // the next step.
        QOMovementCon* c = rider.get() ? QOMovementCon::controllerOf(rider) : nullptr;
        if (c) {
            c->pause();
            body->use(rider.get());
            rider.release();
        }
    }
    return Combatant::combatStep(frameStep);
}
