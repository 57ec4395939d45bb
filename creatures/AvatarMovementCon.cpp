/*
 * Adds to the humanoid movement what concerns the avatar: breath and drowning, pressure in deep
 * water, poison, fall damage, levitation and the idle behaviour with its run-ready stance. run
 * takes the avatar's timed step first and the humanoid one after it, while setTravelType,
 * applyGround and stepDone compare the state before and after the base call and react to the
 * change. Effects on the game go through hooks, each tested before it is called. The air, drowning
 * and poison timers count milliseconds down; the fidget and run-ready times are points on the tick
 * clock and are saved as time left.
 */
#include "creatures/AvatarMovementCon.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "creatures/AvatarMoveHooks.h"
#include "creatures/HumanoidHooks.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/AvatarAnimCon.h"
#include "motion/animation/ElementModel.h"
#include "motion/movement/MovementBody.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "scene/Element.h"

#include <algorithm>

using namespace savefields;

namespace avatarmovementcon {

constexpr float Pi = 3.14159265f;
constexpr std::uint32_t NoDamageAttacker = 256;
constexpr int DrownDamageDeep = 20;
constexpr float DeepPressureDepth = 1400.0f;
constexpr std::uint32_t RunReadyLingerMs = 3000;
constexpr std::int32_t StanceBlendMs = 300;
constexpr std::int32_t FidgetBlendMs = 400;

constexpr std::int32_t flyingSet[QOMovementCon::Movements] = {172, 174, -1, -1, -1, -1, -1,
                                                                -1,  -1,  -1, -1, -1, 0};
constexpr std::int32_t fidgets[] = {494, 307, 1115, 1116};
constexpr std::int32_t idleAfterFidget[] = {172, 1115, 1116};

// Milliseconds from now until the clock reaches when; 0 once it has passed (wrap-safe).
std::int32_t msUntil(std::uint32_t when, std::uint32_t now)
{
    // The signed difference holds across a wrap of the clock: when 5 and now 0xFFFFFFFB give 10,
    // while a time already passed gives a negative number and so 0.
    return std::max(static_cast<std::int32_t>(when - now), 0);
}

} // namespace avatarmovementcon

AvatarMovementCon::AvatarMovementCon()
{
    procType = ProcType;
    setName("AvatarMovementCon");
    abilities_ = (abilities_ | FallWalk | IdleVariations) & ~Banking;
    deepWater_ = 800.0f;
    maxJumpDist_ = 450.0f;
    maxJumpHeight_ = 200.0f;
    rollRate_ = defaultRollRate_ = avatarmovementcon::Pi / 4.0f;
    swimDepth_ = FloatHeight;
    leavesFootprints_ = 1;
    const AvatarMoveHooks& hooks = AvatarMoveHooks::get();
    // The added 10 keeps the divisor in avatarStep above zero when no armour total is available.
    armourScale_ = (hooks.bestArmourTotal ? hooks.bestArmourTotal() : 0) + 10;
    const HumanoidHooks& humanoid = HumanoidHooks::get();
    const int category = humanoid.findSoundCategory ? humanoid.findSoundCategory("Death - Drowned") : -1;
    // 255 stands for no sound, so a category that is missing or does not fit below 255 is stored
    // as 255.
    drownSoundCategory_ = category >= 0 && category < 255 ? static_cast<std::uint8_t>(category) : 255;
}

AvatarMovementCon::~AvatarMovementCon() = default;

int AvatarMovementCon::currentMap() const
{
    const HumanoidHooks& hooks = HumanoidHooks::get();
    return hooks.currentMap ? hooks.currentMap() : -1;
}

void AvatarMovementCon::showBreathDisplay(bool shown) const
{
    if (const AvatarMoveHooks& hooks = AvatarMoveHooks::get(); hooks.showBreathDisplay)
        hooks.showBreathDisplay(shown);
}

bool AvatarMovementCon::setItem(MovementBody* body)
{
    // A refused body returns before the set-up below, which relies on body_ being set.
    if (!QOMovementCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    Element* model = body_->element();
    // A controller the model already has is kept; a new one is attached to the model before it is
    // installed there.
    if (model && !model->animController) {
        auto* anim = new AvatarAnimCon;
        anim->attachModel(&ElementModel::of(*model));
        model->animController = anim;
    }
    if (model && model->animController)
        model->animController->setRunMask(0xFFFFFFFFu);
    setRunMask(0xFFFFFFFFu);
    setCylinder(20.0f, 128.0f);
    float radius = 0.0f;
    float height = 0.0f;
    getCylinder(radius, height);
    // Taken from the height getCylinder reports, not from the number passed in; a reported height
    // of 128 gives 12.8.
    wadeDepth_ = 0.1f * height;
    return true;
}

void AvatarMovementCon::setDefaultTravelAnimations()
{
    // The base fills its sets first, and the flying set then replaces whatever it gave FLY.
    HumanoidMoveCon::setDefaultTravelAnimations();
    setTravelAnimations(avatarmovementcon::flyingSet, FLY);
}

void AvatarMovementCon::run()
{
    if (!body_ || hasFlag(FlagTerminated)) {
        HumanoidMoveCon::run();
        return;
    }
    // Measured before the base runs. A first run has no earlier tick to measure from and counts as
    // 0 ms.
    avatarStep(firstRun_ ? 0 : static_cast<std::int32_t>(tick() - lastRunTick_));
    HumanoidMoveCon::run();
}

void AvatarMovementCon::avatarStep(std::int32_t ms)
{
    const int map = currentMap();

    if (travelType_ == FLY) {
        // In flight, submerged means that the water stands more than the scaled height above
        // cylinderPos_. Only a change switches the display, not each step.
        const std::int32_t under = ground_.water - cylinderPos_.z > heightScaled_ ? 1 : 0;
        if (under != submerged_) {
            submerged_ = under;
            showBreathDisplay(under != 0);
        }
    }

    const bool deep = hasState(DeepWater) && map == DeepMap;
    float pressure = 1.0f;
    const HumanoidHooks& humanoid = HumanoidHooks::get();
    if (deep && !breathProtected_) {
        // Pressure grows with the water column beyond 1400: a depth of 1600 gives 2 and one of
        // 1500 gives 1. The floor of 0.1 keeps it positive in shallower water.
        pressure = std::max(0.1f, (ground_.water - ground_.height - avatarmovementcon::DeepPressureDepth) * 0.01f);
        // drownSoundOn_ lets the loop start once on entry and stop once on leaving, however many
        // steps lie between; -1 in place of a category ends it.
        if (!drownSoundOn_ && drownSoundCategory_ != 255 && humanoid.loopCategorySound) {
            humanoid.loopCategorySound(item_, drownSoundCategory_);
            drownSoundOn_ = 1;
        }
    } else if (drownSoundOn_) {
        if (humanoid.loopCategorySound)
            humanoid.loopCategorySound(item_, -1);
        drownSoundOn_ = 0;
    }

    // On SafeMap and while the camera is scripted, the poison, air and drowning timers all stand
    // still.
    if (map != SafeMap && !(humanoid.cameraScripted && humanoid.cameraScripted())) {
        if (hasState(WaterKind1) && map != NoPoisonMap) {
            poisonTimer_ -= ms;
            // The timer rests at 0 outside such water, so the first step in it poisons at once,
            // and any overshoot shortens the next wait. It keeps running while the avatar is
            // poison-proof; only the poisoning is left out.
            if (poisonTimer_ <= 0) {
                const AvatarMoveHooks& hooks = AvatarMoveHooks::get();
                if (!poisonProof_ && hooks.poisonAvatar)
                    hooks.poisonAvatar(1);
                poisonTimer_ += PoisonStepMs;
            }
        } else {
            poisonTimer_ = 0;
        }
        breathStep(ms, deep, pressure);
    }

    if (armourScale_ > 0) {
        const AvatarMoveHooks& hooks = AvatarMoveHooks::get();
        const int defence = hooks.armourDefence ? hooks.armourDefence() : 0;
        // Armour lowers the swim depth: with a best total of 90 the scale is 100, and a defence of
        // 50 takes 100 off FloatHeight.
        swimDepth_ = FloatHeight - static_cast<float>(defence) * 200.0f / static_cast<float>(armourScale_);
    }
}

void AvatarMovementCon::breathStep(std::int32_t ms, bool deep, float pressure)
{
    const AvatarMoveHooks& hooks = AvatarMoveHooks::get();
    AvatarBreath breath;
    if (!hooks.readBreath || !hooks.readBreath(breath))
        return;
    auto setAir = [&](int air) {
        if (hooks.setAir)
            hooks.setAir(air);
    };
    // Under water means swimming, standing in deep water on DeepMap, or flying below the surface.
    const bool underWater = travelType_ == SWIM || deep || submerged_;
    if (underWater && !breathProtected_) {
        const bool spellHolds = hooks.spellActive && hooks.spellActive(WaterBreathingSpell);
        // The spell covers plain swimming only. It leaves the timers alone, so air neither falls
        // nor refills while it holds.
        if (spellHolds && !deep && !submerged_)
            return;
        const auto pressed = [&](std::int32_t step) {
            // At least 1 ms is counted, or low pressure would stop the timer: 5 ms at 0.1
            // truncates to 0.
            return deep ? std::max(1, static_cast<std::int32_t>(static_cast<float>(step) * pressure)) : step;
        };
        if (breath.air > 0) {
            airTimer_ -= pressed(ms);
            if (airTimer_ <= 0) {
                // Deep water may pass several steps in a frame: each costs a point and the timer
                // keeps what is left of the last one.
                const int lost = deep ? -airTimer_ / AirStepMs + 1 : 1;
                // If AirStepMs were 1000, a timer at -2500 in deep water would cost 3 points and
                // end at 500.
                airTimer_ += lost * AirStepMs;
                // Deep water may take more than is left: air stops at 0.
                const int air = std::max(0, breath.air - lost);
                setAir(air);
                // The grace period starts when the last point goes; from the next step on, the
                // branch below counts it down.
                if (air == 0)
                    drownTimer_ = DrownGraceMs;
            }
        } else {
            drownTimer_ -= pressed(ms);
            // The timer is not restarted here, so once the grace has run out each further step
            // does damage until there is air again.
            if (drownTimer_ <= 0) {
                const HumanoidHooks& humanoid = HumanoidHooks::get();
                if (humanoid.damageNpc)
                    humanoid.damageNpc(item_, deep ? avatarmovementcon::DrownDamageDeep : 1, avatarmovementcon::NoDamageAttacker);
            }
        }
    } else if (underWater || breath.air < breath.fullAir) {
        // Reached under water with breath protection, or out of it with air below fullAir. One
        // call adds at most one point, and maxAir caps it.
        airTimer_ -= ms;
        if (airTimer_ <= 0) {
            setAir(std::min(breath.air + 1, breath.maxAir));
            airTimer_ += RefillStepMs;
        }
    } else {
        showBreathDisplay(false);
        airTimer_ = 0;
    }
}

void AvatarMovementCon::setTravelType(std::int16_t type, bool force)
{
    // The comparison uses what travelType_ holds after the base call, not the requested type, so a
    // request the base does not carry out has no effect here.
    const std::int16_t previous = travelType_;
    HumanoidMoveCon::setTravelType(type, force);
    const std::int16_t now = travelType_;
    if (currentMap() != SafeMap) {
        if (now == SWIM && previous != SWIM && !hasState(WaterKind2)) {
            showBreathDisplay(true);
            // Swimming starts with a whole air step, whatever the last refill left in the timer.
            airTimer_ = AirStepMs;
        } else if (previous == SWIM && now != SWIM) {
            airTimer_ = RefillStepMs;
        }
    }
    groundCheckPeriod_ = now == TREADWATER ? 0 : 500;
}

void AvatarMovementCon::applyGround(const Vector3& point, const GroundRecord* record)
{
    // Remembered before the base updates the state, so the display is switched on only by the step
    // into deep water.
    const bool wasDeep = hasState(DeepWater);
    HumanoidMoveCon::applyGround(point, record);
    if (!wasDeep && hasState(DeepWater) && currentMap() == DeepMap)
        showBreathDisplay(true);
}

int AvatarMovementCon::fallDamage(float verticalSpeed)
{
    // Speeds are negative downwards. At -1728, v is -27 and the damage is (-22 / -44) * 30 = 15;
    // down to -320 a fall costs nothing, and from -3136 on the damage stays at 30.
    const float v = verticalSpeed / 64.0f;
    if (v > -5.0f)
        return 0;
    return static_cast<int>((std::max(v, -49.0f) + 5.0f) / -44.0f * 30.0f);
}

void AvatarMovementCon::stepDone()
{
    // The end of a fall: not one continuing past an interruption, nor a landing animation's end.
    const bool fallEnds = travelType_ == FALL && !hasState(Interrupt) && !hasState(Landing) && !onSupport() &&
                          returnTravelType_ != TREADWATER && returnTravelType_ != SWIM;
    // The world's gravity of the moment: lower on roofed maps than the walk's own.
    const float speed = verticalSpeed_ - airTime_ * ItemPhysicsBody::gravity;
    // fallEnds and speed are worked out before this call because the base may change the travel
    // state and the air time they depend on.
    HumanoidMoveCon::stepDone();
    if (!fallEnds || currentMap() == SafeMap)
        return;
    const int damage = fallDamage(speed);
    const HumanoidHooks& humanoid = HumanoidHooks::get();
    if (damage > 0 && humanoid.damageNpc)
        humanoid.damageNpc(item_, damage, avatarmovementcon::NoDamageAttacker);
}

void AvatarMovementCon::setBreathProtected(bool on)
{
    breathProtected_ = on ? 1 : 0;
    // With the timer at 0, the next breath step under water gains or loses a point at once.
    airTimer_ = 0;
}

void AvatarMovementCon::setLevitating(bool on)
{
    levitating_ = on ? 1 : 0;
    // flying_ marks flight begun through startJump, so a FLY travel type set in another way is
    // left alone.
    if (!on && flying_) {
        setTravelType(WALK, false);
        flying_ = 0;
    }
}

void AvatarMovementCon::setPoisonProof(bool on)
{
    poisonProof_ = on ? 1 : 0;
}

void AvatarMovementCon::setJumpLimits(float distance, float height)
{
    maxJumpDist_ = distance;
    maxJumpHeight_ = height;
}

bool AvatarMovementCon::startJump(const Vector3& target)
{
    // While levitating, a jump command switches flight on or off and the target is not used.
    if (!levitating_)
        return HumanoidMoveCon::startJump(target);
    setTravelType(flying_ ? WALK : FLY, false);
    flying_ = flying_ ? 0 : 1;
    return true;
}

void AvatarMovementCon::landNow()
{
    // Clears every state bit but OnSupport, even when no jump is under way.
    state_ &= OnSupport;
    if (travelType_ != JUMP)
        return;
    // Assigned directly, so the air timer and display changes of setTravelType do not take place.
    travelType_ = returnTravelType_ = WALK;
    movement_ = IDLE;
    selectAnimation(-1);
    playMovementAnimation(true);
}

void AvatarMovementCon::resetCommands(bool clearTurns)
{
    if (queueCount_ > 0)
        callDone(1);
    HumanoidMoveCon::resetCommands(clearTurns);
}

void AvatarMovementCon::setWeaponStance(int weaponClass)
{
    // A class of -1 means no weapon. While the flag is set, stop ignores the run keys and starts
    // no fidgets.
    weaponStance_ = weaponClass != -1 ? 1 : 0;
    HumanoidMoveCon::setWeaponStance(weaponClass);
}

void AvatarMovementCon::startRunReady(std::uint32_t now)
{
    savedRunIdle_ = travelAnims_[RUN][IDLE];
    // Swapped before setTravelType, so that call already finds the run-ready idle; endRunReady
    // puts the saved one back.
    travelAnims_[RUN][IDLE] = RunReadyIdle;
    setTravelType(RUN, false);
    runReady_ = 1;
    nextFidgetTime_ = now + static_cast<std::uint32_t>(randomInRange(3000, 10000));
}

void AvatarMovementCon::endRunReady(std::uint32_t now)
{
    if (savedRunIdle_ != -1)
        travelAnims_[RUN][IDLE] = savedRunIdle_;
    runReady_ = 0;
    nextFidgetTime_ = now + static_cast<std::uint32_t>(randomInRange(3000, 10000));
}

// Brings the movement to idle and also drives the resting behaviour: each call reads the run keys,
// enters or leaves the run-ready stance and starts a fidget when one is due.
void AvatarMovementCon::stop(bool reapply)
{
    const std::uint32_t now = tick();
    const AvatarMoveHooks& hooks = AvatarMoveHooks::get();
    const bool held = hooks.heldByScript && hooks.heldByScript();
    const bool caps = hooks.capsLockOn && hooks.capsLockOn();
    const bool shift = hooks.shiftHeld && hooks.shiftHeld();
    // Shift reverses Caps Lock: either one alone asks for running, both together do not.
    const std::int32_t wanted = caps != shift ? 1 : 0;
    const bool variations = hasAbility(IdleVariations);
    bool changed = false;
    // runToggle_ keeps its old value while a weapon is out or a script holds the avatar, so a key
    // change made meanwhile is noticed afterwards.
    if (wanted != runToggle_ && !weaponStance_ && !held) {
        runToggle_ = wanted;
        if (wanted) {
            if (onFoot() && !runReady_ && variations) {
                startRunReady(now);
                changed = true;
            }
        } else {
            // The stance outlasts the key by 3000 ms; asking to run again within that time keeps
            // it without a restart.
            runReadyUntil_ = now + avatarmovementcon::RunReadyLingerMs;
        }
    }
    // The signed difference stays right when the clock wraps. A script's hold or the loss of idle
    // variations ends the stance without waiting.
    if (runReady_ && ((!runToggle_ && static_cast<std::int32_t>(now - runReadyUntil_) >= 0) || held || !variations)) {
        if (weaponStance_) {
            runReady_ = 0;
        } else {
            endRunReady(now);
            changed = true;
        }
    }
    // A body already at rest skips this block; otherwise each call would push the next fidget
    // further away.
    if (movement_ != IDLE || reapply || changed) {
        movement_ = IDLE;
        selectAnimation(-1);
        if (changed && variations && !hasAbility(NoAnim) && !onSupport()) {
            setAnimBlend(avatarmovementcon::StanceBlendMs);
            playMovementAnimation(false);
        }
        nextFidgetTime_ = now + static_cast<std::uint32_t>(randomInRange(6000, 10000));
        if (travelType_ != RUN)
            runReady_ = 0;
    }
    placeModel(cylinderPos_);
    // Forced, because the travel type itself is unchanged and only its animations may have been
    // swapped.
    if (reapply || changed)
        setTravelType(travelType_, true);
    if (static_cast<std::int32_t>(now - nextFidgetTime_) >= 0 && animCon() && !weaponStance_ && !held && variations &&
        !hasAbility(NoAnim) && !onSupport() && onFoot())
        fidget(now);
}

void AvatarMovementCon::fidget(std::uint32_t now)
{
    QOAnimCon* anim = animCon();
    AnimRequest request;
    request.rotationBlend = avatarmovementcon::FidgetBlendMs;
    if (runReady_) {
        request.animationId = RunReadyFidget;
        anim->playAnimation(request);
        nextFidgetTime_ = now + static_cast<std::uint32_t>(randomInRange(3000, 5000));
    } else {
        const std::int32_t chosen = avatarmovementcon::fidgets[randomInRange(0, 3)];
        // Drawing the last fidget again returns without setting a new time, so the next call to
        // stop draws once more and no fidget plays twice in a row.
        if (chosen == lastFidget_)
            return;
        lastFidget_ = chosen;
        request.animationId = chosen;
        anim->playAnimation(request);
        anim->setIdleAnimation(avatarmovementcon::idleAfterFidget[randomInRange(0, 2)]);
        nextFidgetTime_ = now + static_cast<std::uint32_t>(randomInRange(8000, 12000));
    }
    // The fidget was started directly on the animation controller, so neither field names a
    // movement animation any longer.
    currentAnim_ = pendingAnim_ = -1;
}

int AvatarMovementCon::save(std::FILE* file)
{
    // load depends on this order: version and avatar fields, the base class's record, then the
    // later additions. The first failed write ends the chain.
    const bool ok = writeInt(file, SaveVersion) && writeInt(file, airTimer_) && writeInt(file, drownTimer_) &&
                    writeInt(file, poisonTimer_) && writeByte(file, breathProtected_) &&
                    writeByte(file, levitating_) && writeByte(file, flying_) && writeInt(file, savedRunIdle_) &&
                    writeInt(file, runReady_) && writeInt(file, lastFidget_) && writeInt(file, weaponStance_);
    if (!ok || HumanoidMoveCon::save(file) != 1)
        return 0;
    const std::uint32_t now = tick();
    // Saved as time left because a tick value means nothing once the clock has a different
    // reading: a fidget due in 4000 ms is again due 4000 ms after loading.
    return writeByte(file, poisonProof_) && writeInt(file, avatarmovementcon::msUntil(nextFidgetTime_, now)) &&
                   writeInt(file, avatarmovementcon::msUntil(runReadyUntil_, now))
               ? 1
               : 0;
}

int AvatarMovementCon::load(std::FILE* file)
{
    std::int32_t version = 0;
    // Everything is read into locals first, so a failure leaves the fields set below unchanged,
    // though the base may already have loaded its part.
    std::int32_t air = 0, drown = 0, poison = 0, savedIdle = -1, ready = 0, fidgetLast = -1, stance = 0;
    std::uint8_t protectedBreath = 0, levitate = 0, fly = 0, proof = 0;
    if (!readInt(file, version) || version < 0 || version > SaveVersion || !readInt(file, air) ||
        !readInt(file, drown) || !readInt(file, poison) || !readByte(file, protectedBreath) ||
        !readByte(file, levitate) || !readByte(file, fly) || !readInt(file, savedIdle) || !readInt(file, ready) ||
        !readInt(file, fidgetLast) || !readInt(file, stance))
        return 0;
    if (HumanoidMoveCon::load(file) != 1)
        return 0;
    // Poison proofing is present from version 3 and the two waits from version 4; for older
    // records the initial values above apply.
    if (version >= 3 && !readByte(file, proof))
        return 0;
    // The fidget wait and the run-ready linger are kept as milliseconds left on the game clock.
    std::int32_t fidgetIn = -1, lingerIn = 0;
    if (version >= 4 && (!readInt(file, fidgetIn) || !readInt(file, lingerIn)))
        return 0;
    const std::uint32_t now = tick();
    airTimer_ = air;
    drownTimer_ = drown;
    poisonTimer_ = poison;
    breathProtected_ = protectedBreath ? 1 : 0;
    levitating_ = levitate ? 1 : 0;
    flying_ = fly ? 1 : 0;
    savedRunIdle_ = savedIdle;
    runReady_ = ready ? 1 : 0;
    lastFidget_ = fidgetLast;
    weaponStance_ = stance ? 1 : 0;
    poisonProof_ = proof ? 1 : 0;
    runReadyUntil_ = now + static_cast<std::uint32_t>(std::max(lingerIn, 0));
    // An older record has no wait: it starts afresh as when the body comes to rest.
    nextFidgetTime_ = now + static_cast<std::uint32_t>(fidgetIn >= 0 ? fidgetIn : randomInRange(6000, 10000));
    // Not part of the record. Starting from 0 makes the next stop compare the run keys afresh.
    runToggle_ = 0;
    return 1;
}
