/*
 * Moves a two-footed body on top of QOMovementCon, adding weapon stances, clip strides, footfalls,
 * footprints and burning in WaterKind2. Binding a body sets its animation tables and cylinder and
 * derives the wading depth, which footstep later compares with the water. footstep finds the
 * surface and passes it to leaveFootprint, which chooses between bloody, burning and plain prints.
 * Effects on the game go through HumanoidHooks, where a hook is tested before it is called.
 */
#include "creatures/HumanoidMoveCon.h"

#include "core/Matrix34.h"
#include "core/Random.h"
#include "core/SaveFields.h"
#include "creatures/FootstepSound.h"
#include "creatures/HumanoidHooks.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace humanoidmovecon {

constexpr float Pi = 3.14159265f;
constexpr float Degree = Pi / 180.0f;

// One row for each weapon class, in the column order of the movement tables. The first column is
// the stance's idle clip, which setWeaponStance also puts into the run set.
constexpr std::int32_t stanceWalks[HumanoidMoveCon::WeaponClasses][QOMovementCon::Movements] = {
    {611, 952, 967, 968, 969, -1, -1, -1, -1, 952, -1, -1, 0},
    {612, 971, 975, 979, 983, -1, -1, -1, -1, 971, -1, -1, 0},
    {613, 972, 976, 980, 984, -1, -1, -1, -1, 972, -1, -1, 0},
    {614, 973, 977, 981, 985, -1, -1, -1, -1, 973, -1, -1, 0},
    {610, 970, 974, 978, 982, -1, -1, -1, -1, 970, -1, -1, 0},
};
// One entry shorter than a full row, because the idle clip in front comes from the stance.
constexpr std::int32_t stanceRunTail[QOMovementCon::Movements - 1] = {173, 179, 175, 176, -1, -1,
                                                                        -1,  -1,  173, -1, -1, 0};

// The stride (unscaled) of a combat-stance walk animation, 0 for any other.
float stanceStride(std::int32_t animation)
{
    // The tests follow the columns of stanceWalks: 952 and 970 to 973 are the second column. A
    // clip changed there must be changed here too, or it gets no stance stride.
    if (animation == 952 || (animation >= 970 && animation <= 973))
        return 83.0f;
    if (animation == 967 || (animation >= 974 && animation <= 977))
        return 76.0f;
    if (animation == 968 || (animation >= 978 && animation <= 981))
        return 81.0f;
    if (animation == 969 || (animation >= 982 && animation <= 985))
        return 82.0f;
    return 0.0f;
}

constexpr float StancePeriod = 0.9666667f;
constexpr std::int32_t LongStride = 208;

struct FootprintLook {
    std::int32_t strength;
    std::uint32_t fadeMs;
    std::int32_t fadeValue;
};

// The footprint a soft surface leaves on its own; strength 0 for the others.
FootprintLook softGround(int surface)
{
    // Strength 0 tells leaveFootprint that the ground alone leaves no print; blood or fire can
    // still leave one.
    switch (surface) {
    case 1: return {170, 2000, 120};
    case 5: return {125, 2000, 120};
    case 7: return {210, 2000, 120};
    case 8: return {230, 2000, 120};
    default: return {0, 0, 0};
    }
}

constexpr std::int32_t BloodyFootprintType = 5628;
constexpr std::int32_t BurningFootprintType = 5728;
constexpr std::uint32_t FootprintItemFlags = 0x1400;
constexpr std::uint32_t BurnDamage = 256;

} // namespace humanoidmovecon

HumanoidMoveCon::HumanoidMoveCon()
{
    procType = ProcType;
    setName("HumanoidMoveCon");
    yawRate_ = defaultYawRate_ = humanoidmovecon::Pi;
    turnTolerance_ = humanoidmovecon::Pi / 4.0f;
    abilities_ &= ~(Banking | FallWalk | TurnFirst);
    maxDrop_ = 150.0f;
    pitchTries_ = 1;
    yawTries_ = 3;
    strideTries_ = 4;
    strideDivisor_ = 2.0f;
    const HumanoidHooks& hooks = HumanoidHooks::get();
    const int category = hooks.findSoundCategory ? hooks.findSoundCategory("Footfall - Slide") : -1;
    // The id is kept in a byte with 255 for none, so -1 and ids of 255 or more become 255. The
    // lookup happens only here, so the hook must be installed before the controller is built.
    slideSoundCategory_ = category >= 0 && category < 255 ? static_cast<std::uint8_t>(category) : 255;
}

HumanoidMoveCon::~HumanoidMoveCon() = default;

QOAnimCon* HumanoidMoveCon::animCon() const
{
    return body_ ? body_->animController() : nullptr;
}

void HumanoidMoveCon::run()
{
    // Both values are taken before the base run, which moves lastRunTick_ on; afterwards the time
    // of this step could not be told.
    const std::uint32_t before = lastRunTick_;
    const bool first = firstRun_;
    QOMovementCon::run();
    if (hasFlag(FlagTerminated))
        return;
    const HumanoidHooks& hooks = HumanoidHooks::get();
    // On this map or under a scripted camera the burn pauses with its timer kept, whereas leaving
    // WaterKind2 sets it to 0.
    if ((hooks.currentMap && hooks.currentMap() == SafeMap) || (hooks.cameraScripted && hooks.cameraScripted()))
        return;
    if (!hasState(WaterKind2)) {
        burnTimer_ = 0;
        return;
    }
    const std::int32_t ms = first ? 0 : static_cast<std::int32_t>(lastRunTick_ - before);
    // The timer starts at 0, so the first step in WaterKind2 hurts at once. The interval is added
    // rather than assigned, so lateness carries over: 10 left and 16 ms passed gives -6, one point
    // of damage, then 9. One run deals at most one point.
    burnTimer_ -= ms;
    if (burnTimer_ < 1) {
        if (hooks.damageNpc && body_)
            hooks.damageNpc(body_->handle(), 1, humanoidmovecon::BurnDamage);
        burnTimer_ += fireFooted_ ? 1000 : 15;
    }
}

int HumanoidMoveCon::save(std::FILE* file)
{
    // These fields come before the base record, and load reads them in the same order.
    const bool ok = writeInt(file, SaveVersion) && writeInt(file, burnTimer_) && writeByte(file, fireFooted_) &&
                    writeByte(file, leavesFootprints_);
    return ok ? QOMovementCon::save(file) : 0;
}

int HumanoidMoveCon::load(std::FILE* file)
{
    std::int32_t version = 0;
    std::int32_t burn = 0;
    std::uint8_t fire = 0;
    std::uint8_t prints = 0;
    if (!readInt(file, version) || version < 0 || version > SaveVersion || !readInt(file, burn) ||
        !readByte(file, fire))
        return 0;
    // A record older than version 2 has no footprint byte, so prints stays 0 and footprints are
    // off.
    if (version >= 2 && !readByte(file, prints))
        return 0;
    // The values read so far are held in locals until the base record has loaded, so a failure
    // there leaves this class's own fields unchanged.
    if (QOMovementCon::load(file) != 1)
        return 0;
    // Derived from the cylinder as binding derives it; the record does not hold it.
    float radius = 0.0f;
    float height = 0.0f;
    getCylinder(radius, height);
    wadeDepth_ = 0.1f * height;
    burnTimer_ = burn;
    fireFooted_ = fire ? 1 : 0;
    leavesFootprints_ = prints ? 1 : 0;
    return 1;
}

bool HumanoidMoveCon::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    prepareBody();
    float radius = 0.0f;
    float height = 0.0f;
    getCylinder(radius, height);
    // Must follow prepareBody, which sets the cylinder. A height of 128 gives a wading depth of
    // 12.8.
    wadeDepth_ = 0.1f * height;
    return true;
}

void HumanoidMoveCon::prepareBody()
{
    setDefaultTravelAnimations();
    // A model that already has an animation controller keeps it.
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(20.0f, 128.0f);
}

void HumanoidMoveCon::setTravelType(std::int16_t type, bool force)
{
    const std::int16_t previous = travelType_;
    QOMovementCon::setTravelType(type, force);
    // The type is read back because the base class decides what it accepts; the settings below
    // follow the type in force, not the one asked for.
    const std::int16_t now = travelType_;
    if (now == SWIM)
        setCylinder(30.0f, 128.0f);
    else if (now == TREADWATER || now == FLY)
        setCylinder(30.0f, 128.0f);
    else
        setCylinder(20.0f, 128.0f);
    angularTolerance_ = (now == SWIM ? 25.0f : 15.0f) * humanoidmovecon::Degree;
    pitchTries_ = now == SWIM ? 3 : 1;
    const HumanoidHooks& hooks = HumanoidHooks::get();
    if (!body_ || !hooks.loopCategorySound)
        return;
    // The loop starts on entering SLIDE and stops on leaving it. Setting SLIDE again does neither,
    // so the sound is not restarted.
    if (now == SLIDE && previous != SLIDE)
        hooks.loopCategorySound(body_->handle(), slideSoundCategory_);
    else if (previous == SLIDE && now != SLIDE)
        hooks.loopCategorySound(body_->handle(), -1);
}

void HumanoidMoveCon::setWeaponStance(int weaponClass)
{
    QOAnimCon* anim = animCon();
    // A class outside the table, such as -1, means unarmed: default tables and the unarmed idle
    // clip.
    if (weaponClass < 0 || weaponClass >= WeaponClasses) {
        setDefaultTravelAnimations();
        if (anim)
            anim->setIdleAnimation(UnarmedIdle);
        return;
    }
    const std::int32_t* walk = humanoidmovecon::stanceWalks[weaponClass];
    // The run set is the stance's idle clip followed by the shared tail, so class 1 gets 612, 173,
    // 179 and so on.
    std::int32_t runSet[Movements];
    runSet[0] = walk[IDLE];
    std::copy(std::begin(humanoidmovecon::stanceRunTail), std::end(humanoidmovecon::stanceRunTail), runSet + 1);
    if (anim) {
        anim->clearIdleAnimation();
        anim->setIdleAnimation(walk[IDLE]);
    }
    setTravelAnimations(walk, WALK);
    setTravelAnimations(runSet, RUN);
}

void HumanoidMoveCon::selectAnimation(std::int32_t animation)
{
    // The base class settles pendingAnim_ first; the cases below then replace its stride for
    // particular clips.
    QOMovementCon::selectAnimation(animation);
    if (pendingAnim_ == humanoidmovecon::LongStride) {
        strideDist_ = 128.0f * scale_;
        stridePeriod_ = defaultPeriod_;
        animStart_ = 0;
        updateSpeed();
        // Set again so that the full stride stands whatever updateSpeed does to it.
        strideDist_ = 128.0f * scale_;
        return;
    }
    // Clip 967 gets a stride of 76 at scale 1. A result of 0 leaves the values the base class
    // chose.
    if (const float stride = humanoidmovecon::stanceStride(pendingAnim_); stride > 0.0f) {
        strideDist_ = stride * scale_;
        stridePeriod_ = humanoidmovecon::StancePeriod;
        animSpeed_ = 1.0f;
        updateSpeed();
    }
}

bool HumanoidMoveCon::playMovementAnimation(bool immediate)
{
    QOAnimCon* anim = animCon();
    if (!anim)
        return false;
    // The flags of the outgoing clip are unlocked before the new ones are looked up, or they would
    // stay locked after the change. -1 means there is no clip to release.
    if (currentAnim_ != -1) {
        std::uint32_t previous = 0;
        getAnimationFlags(currentAnim_, previous);
        anim->unlock(previous);
    }
    lockFlags_ = 0;
    getAnimationFlags(pendingAnim_, lockFlags_);
    return QOMovementCon::playMovementAnimation(immediate);
}

void HumanoidMoveCon::footstep(std::int32_t, std::int32_t foot)
{
    if (!body_ || !body_->inFastArea())
        return;
    // Skipped steps are used up here, before the travel type is looked at, and make neither sound
    // nor print.
    if (footstepSkip_ > 0) {
        --footstepSkip_;
        return;
    }
    if (travelType_ != WALK && travelType_ != RUN && travelType_ != JUMP)
        return;
    // Water deeper than the wading depth gives the water footfall and no print: at a depth of
    // 12.8, water 20 above the mesh position counts and 10 does not.
    if (ground_.water - meshPos_.z > wadeDepth_) {
        playFootstepSurface(FootfallWater);
        return;
    }
    const int surface = playFootstepSurface(-1);
    if (leavesFootprints_ && foot != 0)
        leaveFootprint(surface, foot);
}

void HumanoidMoveCon::leaveFootprint(int surface, int foot)
{
    humanoidmovecon::FootprintLook look = humanoidmovecon::softGround(surface);
    if (surface == SteppedOnBlood) {
        // Fresh blood replaces the steps that were left. The present step counts too, so a roll of
        // 3 marks this step and the next two.
        bloodySteps_ = static_cast<std::int16_t>(randomInRange(2, 5));
        look = {0, 2000, 120};
    } else if (look.strength == 0 && bloodySteps_ <= 0 && !fireFooted_) {
        return;
    }
    Element* model = body_ ? body_->element() : nullptr;
    if (!model)
        return;
    FootprintRequest request;
    // Blood goes before fire and fire before the ground's own print, so a fire-footed walker
    // leaves bloody prints until the count runs out.
    if (bloodySteps_ > 0) {
        request.type = humanoidmovecon::BloodyFootprintType;
        request.strength = 160;
        request.fadeMs = 2000;
        request.fadeValue = 120;
    } else if (fireFooted_) {
        request.type = humanoidmovecon::BurningFootprintType;
        request.strength = 125;
        request.fadeMs = 250;
        request.fadeValue = 25;
    } else {
        request.type = footprintType_;
        request.strength = look.strength;
        request.fadeMs = look.fadeMs;
        request.fadeValue = look.fadeValue;
    }
    request.position = model->getPosition() + Vector3(foot == 1 ? -10.0f : 10.0f, 0.0f, 0.6f);
    request.orientation = model->getOrientation();
    if (const HumanoidHooks& hooks = HumanoidHooks::get(); hooks.placeFootprint)
        hooks.placeFootprint(request);
    // Reached only when there was a model to take the print from, so a step without one does not
    // use up blood.
    if (bloodySteps_ > 0)
        --bloodySteps_;
}

void HumanoidMoveCon::setFireFooted(bool on)
{
    fireFooted_ = on ? 1 : 0;
}

void HumanoidMoveCon::setLeavesFootprints(bool on)
{
    leavesFootprints_ = on ? 1 : 0;
}

void HumanoidMoveCon::applyOrientation(float dt)
{
    QOMovementCon::applyOrientation(dt);
    placeModel(meshPos_);
}

bool HumanoidMoveCon::getModelOffset(Vector3& offset)
{
    if (hasState(Slaved))
        return false;
    // The offset keeps the point at swimming depth in place while the body tilts about it. With
    // pitch 0 the turn is about the upright axis alone and the offset is zero. With a pivot height
    // of 100 and a pitch of 90 degrees the pivot swings level, so the model is raised by 100 and
    // shifted sideways by 100.
    const Vector3 pivot(0.0f, 0.0f, swimDepth_ * scale_);
    const Quaternion turn = Quaternion::product(Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), yaw_ - humanoidmovecon::Pi),
                                                Quaternion::fromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), -pitch_));
    Vector3 turned;
    turn.toMatrix().transform(pivot, turned);
    offset = pivot - turned;
    return true;
}

void HumanoidMoveCon::onEnterWater()
{
    const HumanoidHooks& hooks = HumanoidHooks::get();
    if (body_ && hooks.playNamedSound)
        hooks.playNamedSound(body_->handle(), "Water - Splash", "AvatarSwim");
}

// Folds an angle into -180 to 179. The remainder keeps the sign of its operand, so both ends need
// a test: 190 gives -170, -190 gives 170, and 540 leaves 180, which becomes -180.
int foldDegrees(int degrees)
{
    int folded = degrees % 360;
    if (folded < -180)
        folded += 360;
    else if (folded >= 180)
        folded -= 360;
    return folded;
}
