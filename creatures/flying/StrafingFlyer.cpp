/*
 * Runs the decision step of flyers that strafe around the avatar. readyToDecide acts as the gate:
 * it works through hostility, stun, busy waits and falling, and refreshes the nearness flags only
 * when the step may go on. decide then picks a state and act carries it out, with circling leading
 * to swoops through the strafing controller. That controller is found by a cast, so the swoop does
 * nothing under another kind.
 */
#include "creatures/flying/StrafingFlyer.h"

#include "core/Random.h"
#include "creatures/flying/DragonMovementController.h"
#include "world/Item.h"

namespace {

constexpr float FacingTolerance = 0.34906587f; // 20 degrees

} // namespace

StrafingFlyer::StrafingFlyer(int npc) : FlyingCombatant(npc)
{
    if (Item* body = bodyItem()) {
        ownItem = ItemHandle(body);
        alwaysHostile = (body->flags() & AlwaysHostileFlag) ? 1 : 0;
    }
}

DragonMovementController* StrafingFlyer::strafer() const
{
    return dynamic_cast<DragonMovementController*>(controller());
}

void StrafingFlyer::refreshNearness()
{
    // The old AvatarNear has to be copied to AvatarWasNear before the next line overwrites it; the
    // pair then shows arrival or departure.
    flightFlags = (flightFlags & AvatarNear) ? (flightFlags | AvatarWasNear) : (flightFlags & ~AvatarWasNear);
    flightFlags = lookForAvatar(alertDistance) ? (flightFlags | AvatarNear) : (flightFlags & ~AvatarNear);
}

void StrafingFlyer::standDown()
{
    clearTargets();
    if (engaged)
        disengage();
}

bool StrafingFlyer::readyToDecide(std::uint32_t frameStep)
{
    if (!decideAction(true, true) && alwaysHostile) {
        standDown();
        return false;
    }
    if (!tickStun(frameStep) || controllerBusy() || isPathing() || (flightFlags & SpecialAnimation))
        return false;
    if (flightFlags & Falling) {
        const QOMovementCon* c = controller();
        if (c && c->getTravelType() == QOMovementCon::FALL)
            return false;
        // The controller has left FALL, so the fall is over. A creature that died in the air is
        // finished off here, and the step ends.
        flightFlags &= ~Falling;
        if (flightState == Dead) {
            landedDead();
            return false;
        }
    }
    refreshNearness();
    return true;
}

void StrafingFlyer::circle()
{
    // The parity advances even when hostility rules the swoop out; starting from 0, the second
    // call is the first odd one.
    const bool odd = (circlingParity++ & 1) != 0;
    if (!alwaysHostile && odd)
        swoop();
    // Set only when clear, so repeated circling doesn't push a running deadline back.
    if (circlingDeadline == 0)
        circlingDeadline = now() + static_cast<std::uint32_t>(randomInRange(1000, 2000));
}

void StrafingFlyer::swoop()
{
    DragonMovementController* d = strafer();
    if (!d)
        return;
    d->lookAt(avatarPosition);
    swoopPoint = pickSwoopPoint();
    d->flyToward(swoopPoint, -1, 0);
}

void StrafingFlyer::onFacingAvatar()
{
    playCreatureSound(CreatureSound::Notice);
}

void StrafingFlyer::watchAvatar()
{
    QOMovementCon* c = controller();
    // A turn under way is left to finish; facing is judged only afterwards.
    if (!c || (c->state() & QOMovementCon::Turning))
        return;
    if (isFacing(0, FacingTolerance))
        onFacingAvatar();
    else
        c->facePoint(avatarPosition, -1);
}

void StrafingFlyer::decide()
{
    previousState = flightState;
    flightState = chooseNextState();
    stateDeadline = 0;
    act(flightState);
}

void StrafingFlyer::act(int state)
{
    switch (state) {
    case Roam:
        flyAround();
        stateDeadline = now() + 1000;
        break;
    case AttackRun:
        attack();
        break;
    case Circle:
        circle();
        break;
    default:
        break;
    }
}
