/*
 * Supplies the building blocks from which roaming creatures put together their behaviour: random
 * deadlines, the pull toward home, watching the avatar, clips, breath attacks and dying. Times are
 * compared on the clock of now(), so saves store time left instead of deadlines. Movement goes
 * through the controller, and most helpers do nothing without one. A breath spans several calls:
 * breathReady gates it, breatheAtTarget keeps the emitter, and breathLanded uses it for damage and
 * lets go of it.
 */
#include "creatures/RoamingCombatant.h"

#include "core/SaveStream.h"
#include "core/TickCount.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "creatures/CreatureMoveCon.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "platform/win/Time.h"
#include "world/Item.h"

#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int ContactCallback = 13;
constexpr int EndCallback = 15;
constexpr float SnapDistance = 256.0f;

} // namespace

RoamingCombatant::RoamingCombatant(int npc) : Combatant(npc)
{
    reach_ = bodyRadius();
}

std::uint32_t RoamingCombatant::now()
{
    return tickCount ? tickCount() : win::getTickCount();
}

int RoamingCombatant::roll(int a, int b)
{
    // The ends are put in order first, so a range set up backwards still draws properly.
    return a <= b ? randomInRange(a, b) : randomInRange(b, a);
}

std::uint32_t RoamingCombatant::rollMs(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::uint32_t>(roll(static_cast<int>(a), static_cast<int>(b)));
}

float RoamingCombatant::signedDegrees(float radians)
{
    float degrees = radians * 180.0f / Pi;
    // 350 degrees becomes -10, while 90 stays 90; 180 becomes -180.
    if (degrees > 90.0f)
        degrees -= 360.0f;
    return degrees;
}

CreatureMoveCon* RoamingCombatant::creatureController() const
{
    // Null also when the body moves by a controller of another class, so callers must test it even
    // where controller() is set.
    return dynamic_cast<CreatureMoveCon*>(controller());
}

Item* RoamingCombatant::avatarBody()
{
    const NPCRecord* avatar = getNpcRecord(0);
    Item* item = avatar ? avatar->getItem() : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

int RoamingCombatant::nodeId(RegistryName name)
{
    return registryManager ? registryManager->getNumber(name) : 0;
}

Vector3 RoamingCombatant::itemPosition(const Item& item)
{
    const WorldPoint p = item.getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

void RoamingCombatant::takeHome()
{
    std::int32_t at[3] = {0, 0, 0};
    record().getHomePosition(at);
    home = Vector3(static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2]));
}

void RoamingCombatant::renewStateDeadline()
{
    // The scale stretches both ends: 20000 to 40000 with a scale of 0.5 gives a deadline 10 to 20
    // seconds from now.
    const auto low = static_cast<std::uint32_t>(static_cast<float>(stateTimeMin) * stateTimeScale);
    const auto high = static_cast<std::uint32_t>(static_cast<float>(stateTimeMax) * stateTimeScale);
    stateDeadline = now() + rollMs(low, high);
}

std::uint32_t RoamingCombatant::nextHeadingDeadline(std::uint32_t periods) const
{
    // Answers the deadline without storing it. Two periods of 3000 to 6000 give 6 to 12 seconds;
    // zero periods give the present moment.
    return now() + rollMs(periods * headingTimeMin, periods * headingTimeMax);
}

Vector3 RoamingCombatant::controllerPosition() const
{
    if (const QOMovementCon* c = controller())
        return c->getPositionRef();
    return position();
}

void RoamingCombatant::clearCommands()
{
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
}

bool RoamingCombatant::saveWandering(std::FILE* stream, std::int32_t state, std::uint32_t flags) const
{
    const std::uint32_t t = now();
    // The order of these five values must match loadWandering.
    return SaveStream::writeI32(state, stream) && SaveStream::writeU32(flags, stream) &&
           SaveStream::writeU32(ticksLeft(t, stateDeadline), stream) &&
           SaveStream::writeU32(ticksLeft(t, headingDeadline), stream) && SaveStream::writeI32(headingCount, stream);
}

bool RoamingCombatant::loadWandering(std::FILE* stream, std::int32_t& state, std::uint32_t& flags)
{
    std::uint32_t stateLeft = 0, headingLeft = 0;
    std::int32_t count = 0;
    // The times and count are read into locals, so a short record leaves the deadlines and the
    // heading count as they were. The caller's state and flags may already have been overwritten
    // by then.
    if (!SaveStream::readI32(state, stream) || !SaveStream::readU32(flags, stream) ||
        !SaveStream::readU32(stateLeft, stream) || !SaveStream::readU32(headingLeft, stream) ||
        !SaveStream::readI32(count, stream))
        return false;
    const std::uint32_t t = now();
    stateDeadline = t + stateLeft;
    headingDeadline = t + headingLeft;
    headingCount = count;
    return true;
}

bool RoamingCombatant::turnsHome() const
{
    const float distance = (controllerPosition() - home).length();
    // At 500 units from home with a radius of 1000 the pull is 50, so a draw of 0 to 50 turns it
    // home. Even at home itself a draw of 0 does.
    const float pull = roamRadius > 0.0f ? distance / roamRadius * 100.0f : 100.0f;
    return static_cast<float>(randomInRange(0, 100)) <= pull;
}

void RoamingCombatant::setTargetPitchDegrees(int degrees)
{
    if (QOMovementCon* c = controller())
        c->setTargetPitch(static_cast<float>(degrees) * DegreesToRadians);
}

void RoamingCombatant::setTargetYawDegrees(int degrees)
{
    if (QOMovementCon* c = controller())
        c->setTargetYaw(static_cast<float>(degrees) * DegreesToRadians, -1, false);
}

void RoamingCombatant::homeOn(const Vector3& point)
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    // Both branches are needed: the turn rates must be restored once the point is far again, or
    // the creature would keep snapping. Other controller classes skip this and still pitch and
    // turn.
    if (CreatureMoveCon* turner = creatureController()) {
        if ((point - c->getPositionRef()).length() < SnapDistance)
            turner->setSnapTurning();
        else
            turner->restoreTurnRates();
    }
    c->pitchTowardPoint(point, Pi / 2.0f);
    c->facePoint(point, -1);
}

void RoamingCombatant::layDown(bool remains, bool pool, const Vector3& at)
{
    // The controller settles the body before it loses its solidity and starts to fade; the
    // combatant's own death comes last.
    if (CreatureMoveCon* c = creatureController())
        c->settleOnGround();
    Item* body = bodyItem();
    if (body)
        body->setFlagWord(body->flags() & ~Item::flagSolid);
    if (body && itemFades.fadeOut)
        itemFades.fadeOut(-1, 2000, body, 12, 1200, 100);
    if (remains)
        spawnHitEffects(at, at, pool, false, 1.0f, 1.0f, 0);
    Combatant::die();
}

bool RoamingCombatant::playClip(int animation, int blendMs, int startMs, float speed, std::uint32_t lockFlags)
{
    Item* body = bodyItem();
    if (animation == -1 || !body || !(body->flags() & Item::flagShown))
        return false;
    QOAnimCon* anim = body->getAnimController();
    if (!anim)
        return false;
    // One blend time serves both rotation and translation. The two callbacks are how the combatant
    // hears of the clip's contact and end.
    AnimRequest request;
    request.animationId = animation;
    request.startTime = startMs;
    request.speed = speed;
    request.rotationBlend = blendMs;
    request.translationBlend = blendMs;
    request.lockFlags = lockFlags;
    request.callbacks[CallbackContact] = {ContactCallback, 0, 0};
    request.callbacks[CallbackAnimEnd] = {EndCallback, 0, 0};
    return anim->transitionToAnimation(request);
}

bool RoamingCombatant::playSpecialAnimation(int animation, int blendMs, int startMs, float speed, int followIdle)
{
    Item* body = bodyItem();
    // The controller is fetched here as well as in playClip because the idle is set on it
    // afterwards.
    QOAnimCon* anim = body && (body->flags() & Item::flagShown) ? body->getAnimController() : nullptr;
    if (animation == -1 || !anim)
        return false;
    const bool played = playClip(animation, blendMs, startMs, speed, 0);
    // The follow idle and the remembered clip are set even when the transition is refused; only
    // the answer tells whether it played.
    if (followIdle != -1)
        anim->setIdleAnimation(followIdle);
    specialAnimation = animation;
    return played;
}

void RoamingCombatant::takeSightRange()
{
    // A zero in the record leaves the present range alone, which is 1200 unless something has
    // changed it.
    if (const std::uint16_t range = record().sightRange; range != 0)
        sightRange = static_cast<float>(range);
}

bool RoamingCombatant::lookForAvatar(float near)
{
    QOMovementCon* c = controller();
    Item* avatar = avatarBody();
    // Without an avatar the last known position is kept, though the avatar no longer counts as in
    // range.
    if (!c || !avatar) {
        avatarInRange = 0;
        return false;
    }
    avatarPosition = itemPosition(*avatar);
    const float d = (avatarPosition - c->getPositionRef()).length();
    if (d < sightRange) {
        avatarInRange = 1;
        // Nothing in this method clears this mark, so it outlasts the avatar's leaving the range.
        wasAlerted = 1;
    } else {
        avatarInRange = 0;
    }
    // This test is separate from the sight range: a near larger than sightRange can face an avatar
    // that does not count as in range.
    if (!(d < near))
        return false;
    c->facePoint(avatarPosition, -1);
    return true;
}

Vector3 RoamingCombatant::pickSwoopPoint() const
{
    const Vector3 at = controllerPosition();
    if (!isNearAnchor(200.0f))
        return Vector3(static_cast<float>(anchor.x), static_cast<float>(anchor.y), static_cast<float>(anchor.z));
    const QOMovementCon* c = controller();
    float turn = static_cast<float>(randomInRange(0, 180)) * DegreesToRadians;
    if (randomInRange(0, 1) == 0)
        turn = -turn;
    const float distance = static_cast<float>(randomInRange(100, 200));
    const float heading = (c ? c->getYaw() : facing()) + turn;
    // The height is kept. With a resulting heading of 0 and a distance of 150 the point lies 150
    // units along +y.
    return Vector3(at.x - std::sin(heading) * distance, at.y + std::cos(heading) * distance, at.z);
}

bool RoamingCombatant::breatheAtTarget(int effect, int variant, float first, float second, int node)
{
    Combatant* foe = target != -1 && combatSystem ? combatSystem->getCombatant(target) : nullptr;
    Item* to = foe ? foe->bodyItem() : nullptr;
    Item* self = bodyItem();
    if (!self || !to)
        return false;
    float values[12] = {first, second, static_cast<float>(node)};
    for (int i = 3; i < 12; ++i)
        values[i] = -1.0f;
    breathEmitter = createWorldEffectItemToItem(effect, variant, self, to, values);
    // The effect number is passed on as the callback's status, which breathLanded compares with
    // its own effect.
    if (breathEmitter)
        breathEmitter->setEndCallback(30, ItemHandle(self), effect, 0);
    return true;
}

void RoamingCombatant::breathLanded(int status, int effect, int radius, int low, int high, std::uint32_t types)
{
    // The end of another effect is ignored, as is a second report once the pointer has been
    // cleared.
    if (status != effect || !breathEmitter)
        return;
    if (areaDamage)
        areaDamage(radius, randomInRange(low, high), breathEmitter->position, types, bodyItem(), 3);
    // Cleared only after the damage has read the emitter's position.
    breathEmitter = nullptr;
}

bool RoamingCombatant::breathReady(std::uint32_t cooldown)
{
    // The cooldown is a moment on the clock of now(), not a length of time.
    if (!tickReached(now(), cooldown)) {
        if (randomInRange(0, 3) == 0)
            swoop();
        return false;
    }
    // Turns to the position last stored by lookForAvatar; it is not refreshed here.
    if (QOMovementCon* c = controller(); c && avatarBody())
        c->facePoint(avatarPosition, -1);
    return true;
}
