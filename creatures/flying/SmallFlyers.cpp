/*
 * Tunes the butterfly and the songbird for the shared flight state machine and runs the
 * dragonfly's own idle cycle. The two constructors mostly fill in numbers the base class works
 * with; the songbird also bends perching and state changes to the time of day. The dragonfly goes
 * round between a ready hover, a timed wait and a dart: updateIdle moves it along, dart issues the
 * move, and onMoveDone makes it ready again. The same four hover fields go through save and load,
 * with times kept relative to the tick count.
 */
#include "creatures/flying/SmallFlyers.h"

#include "core/SaveFields.h"
#include "core/TickCount.h"
#include "core/Random.h"
#include "effects/WeatherSystem.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
// Seconds since midnight: 66600 / 3600 = 18.5 and 19800 / 3600 = 5.5.
constexpr std::int32_t NightFrom = 66600;
constexpr std::int32_t DayLength = 86400;
constexpr std::int32_t DawnAt = 19800;
constexpr float AvatarTooNear = 64.0f;
constexpr float AnchorRange = 1000.0f;
// A dragonfly's record where no hover began.
constexpr std::uint32_t NoHover = 0xFFFFFFFFu;

int eitherSide(int degrees)
{
    return randomInRange(0, 1) == 0 ? -degrees : degrees;
}

} // namespace

ButterflyCombatant::ButterflyCombatant(int npc) : FlyingCombatant(npc)
{
    engaged = 1;
    drivesCombatMusic = 0;
    landingStartFrame = 3533;
    takeOffAnimation = 814;
    afterTakeOffIdle = 237;
    perchedAnimation = 815;
    perchedSpeed = 0.3f;
    perchType = 5134;
    roamRadius = 300.0f;
    stateTimeMin = 16000;
    headingTimeMin = 500;
    headingTimeMax = 1000;
    turnRange = 100;
    alertDistance = 120.0f;
}

SongbirdCombatant::SongbirdCombatant(int npc) : FlyingCombatant(npc)
{
    engaged = 1;
    drivesCombatMusic = 0;
    afterTakeOffIdle = 807;
    perchedAnimation = PerchedIdle;
    perchType = 5133;
    roamRadius = 1500.0f;
    stateTimeMin = 7000;
    stateTimeMax = 12000;
    headingTimeMin = 1000;
    headingTimeMax = 2500;
    turnRange = 60;
    alertDistance = 600.0f;
}

bool SongbirdCombatant::isNight()
{
    const std::int32_t t = weatherSystem.timeOfDay;
    // Night spans midnight, so it takes two ranges. Both edges are exclusive: 66600 and 19800
    // themselves still count as day.
    return (t > NightFrom && t <= DayLength) || t < DawnAt;
}

void SongbirdCombatant::perchedStep()
{
    // While perched, headingDeadline times the songs instead of the turns. The night check leaves
    // an expired deadline alone, so the bird acts on the first step after dawn.
    if (!tickReached(now(), headingDeadline) || isNight())
        return;
    int animation = SongAnimation;
    if (randomInRange(0, 3) == 2) {
        animation = randomInRange(0, 1) == 0 ? 811 : 813;
        // After a silent animation the next one comes in half the usual time: 1500 to 4000 ms with
        // the default intervals.
        headingDeadline = now() + rollMs(static_cast<std::uint32_t>(songIntervalMin / 2),
                                         static_cast<std::uint32_t>(songIntervalMax / 2));
    } else {
        playCreatureSound(CreatureSound::Reserved0);
        headingDeadline =
            now() + rollMs(static_cast<std::uint32_t>(songIntervalMin), static_cast<std::uint32_t>(songIntervalMax));
    }
    if (playSpecialAnimation(animation, 150, 0, 1.0f, PerchedIdle))
        flightFlags |= SpecialAnimation;
}

void SongbirdCombatant::setFlightState(int state)
{
    // At night a perched bird drops the request before the base class sees it, so neither the
    // state nor the time scale changes.
    if (flightState == Perch && isNight())
        return;
    FlyingCombatant::setFlightState(state);
    stateTimeScale = state == Perch ? 4.0f : 1.0f;
}

// Its flight forward starts at the reset the binding of its body gives it (a loaded one goes on
// with the commands its controller's record holds).
DragonflyCombatant::DragonflyCombatant(int npc) : Combatant(npc)
{
    // The in-class initialisers already hold a fresh hover, so the base part is enough; the
    // qualified call also keeps the constructor from issuing moveForward.
    Combatant::resetCombatState();
}

void DragonflyCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    hovering = 1;
    turnToggle = 0;
    hoverLength = 0;
    hoverStart = 0;
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
}

bool DragonflyCombatant::save(std::FILE* stream) const
{
    // Stored as elapsed time, because a tick value means nothing in another session. A hover begun
    // at tick 5000 and saved at 5800 stores 800.
    const std::uint32_t since = hoverStart == 0 ? NoHover : RoamingCombatant::now() - hoverStart;
    return Combatant::save(stream) && savefields::writeByte(stream, hovering) &&
           savefields::writeByte(stream, turnToggle) && savefields::writeInt(stream, hoverLength) &&
           savefields::writeWord(stream, since);
}

bool DragonflyCombatant::load(std::FILE* stream)
{
    if (!Combatant::load(stream))
        return false;
    // An older record has no hover fields; reading them anyway would eat into whatever follows it
    // in the stream.
    if (loadedVersion() < firstBaseVersionWithOwnFields) {
        resetCombatState();
        return true;
    }
    // Read into locals, so a short read fails without leaving the hover fields half replaced.
    std::uint8_t loadedHovering = 1, toggle = 0;
    std::int32_t length = 0;
    std::uint32_t since = NoHover;
    if (!savefields::readByte(stream, loadedHovering) || !savefields::readByte(stream, toggle) ||
        !savefields::readInt(stream, length) || !savefields::readWord(stream, since))
        return false;
    hovering = loadedHovering ? 1 : 0;
    turnToggle = toggle ? 1 : 0;
    // updateIdle compares the length as unsigned, where -1 would become a wait of some 49 days.
    hoverLength = std::max(length, 0);
    // Unsigned subtraction may wrap below zero, yet now - hoverStart still gives back the saved
    // elapsed time.
    hoverStart = since == NoHover ? 0 : RoamingCombatant::now() - since;
    return true;
}

void DragonflyCombatant::onMoveDone(int /*value1*/, int /*value2*/, int /*extra*/)
{
    hovering = 1;
    hoverLength = 0;
    hoverStart = 0;
}

void DragonflyCombatant::updateIdle()
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    const std::uint32_t now = RoamingCombatant::now();
    // Nearness comes before the hover cycle, so even an unfinished wait is cut short.
    if (distanceTo(0, false, true) < AvatarTooNear) {
        dart();
        hovering = 0;
    } else if (hovering) {
        if (c->state() & QOMovementCon::Turning)
            return;
        // The toggle flips with each new wait, so only every second one begins with a turn.
        turnToggle = turnToggle ? 0 : 1;
        if (turnToggle)
            c->setTargetYaw(c->getYaw() + static_cast<float>(eitherSide(randomInRange(0, 90))) * DegreesToRadians, -1,
                            false);
        hovering = 0;
        hoverStart = now;
        hoverLength = randomInRange(1000, 2500);
    } else if (now - hoverStart >= static_cast<std::uint32_t>(hoverLength)) {
        // With start and length both back at 0 the wait counts as over, so the next idle step
        // without a new hover chooses again.
        if (randomInRange(0, 2) != 0)
            dart();
        else
            hovering = 1;
        hoverStart = 0;
        hoverLength = 0;
    }
}

void DragonflyCombatant::dart()
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    const float distance = static_cast<float>(randomInRange(100, 200)) * c->getScale();
    const float heading = c->getYaw() + static_cast<float>(eitherSide(randomInRange(0, 180))) * DegreesToRadians;
    const Vector3 at = c->getPositionRef();
    // Yaw 0 points along +y and grows toward -x: a heading of 90 degrees over 150 units gives x -
    // 150 and the same y.
    Vector3 point(at.x - std::sin(heading) * distance, at.y + std::cos(heading) * distance, at.z);
    const GroundRecord& ground = c->ground();
    const float floor = std::max(QOMovementCon::isValidHeight(ground.height) ? ground.height : 0.0f, ground.water);
    const float raised = at.z + static_cast<float>(eitherSide(randomInRange(0, 64)));
    // The new height counts only above the floor and less than 300 over it. With floor 100 and z
    // 130, a change of -40 gives 90 and is dropped, so the flight stays level.
    if (raised > floor && raised < floor + 300.0f)
        point.z = raised;
    // Checked before any command goes out: a refused dart leaves the controller and the hovering
    // flag as they were.
    if (!isNearAnchor(AnchorRange))
        return;
    c->setTargetYaw(c->getYaw() + static_cast<float>(eitherSide(randomInRange(0, 45))) * DegreesToRadians, -1, false);
    c->moveTo(point, -1, 1, false);
    hovering = 0;
}

void DragonflyCombatant::die()
{
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
    Item* body = bodyItem();
    if (QOAnimCon* anim = body ? body->getAnimController() : nullptr) {
        AnimRequest request;
        request.animationId = DeathAnimation;
        request.rotationBlend = 0;
        request.translationBlend = 0;
        request.lockFlags = 3;
        anim->playAnimation(request);
    }
    if (body) {
        body->setFlagWord(body->flags() & ~Item::flagSolid);
        // fadeOut is a hook that may be unset, hence the test before the call.
        if (itemFades.fadeOut)
            itemFades.fadeOut(-1, 100, body, 5, 0, 0);
    }
    Combatant::die();
}
