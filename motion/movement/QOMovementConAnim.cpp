// Movement animations: the travel table, the motion table that sets stride and period, the speed
// they give, requests to the model's animation controller, overrides, landings and marker events.

#include "motion/movement/QOMovementCon.h"

#include "audio/MotionSoundEffectManager.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundManager.h"

#include "motion/animation/AnimRequest.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/movement/MovementBody.h"
#include "motion/animation/QOAnimCon.h"

#include <algorithm>
#include <cmath>

namespace {

float speedFactor = 1.0f;
QOMovementCon::ControllerLookup controllerLookup = nullptr;
QOMovementCon::FootstepPlayer footstepPlayer = nullptr;

// One row can serve several animations. The id list stops at the first -1, or at the end of the
// array when all eight places are taken, as in the row that starts with 179.
struct MotionRow {
    std::int32_t ids[8];
    float stride;      // < 0: the default stride
    float period;      // < 0: the default period
    std::int32_t start;
    std::int32_t blend;
};

const MotionRow motionRows[] = {
    {{172, 192, 196, -1}, 0.0f, -1.0f, 0, 150},
    {{173, -1}, 201.0f, 0.7333f, 0, 150},
    {{174, -1}, 126.0f, 1.0333f, 1500, 150},
    {{175, 176, -1}, 131.2f, 0.3667f, 0, 150},
    {{177, 178, -1}, 0.0f, 1.0f, 0, 0},
    {{179, 181, 190, 191, 197, 198, 199, 200}, 57.6f, 0.5f, 0, 150},
    {{180, -1}, 57.6f, 0.5f, 666, 250},
    {{184, -1}, 150.0f, 0.6f, 966, 150},
    {{185, -1}, 39.45f, 0.6f, 1000, 150},
    {{186, -1}, 115.0f, 1.0f, 1366, 150},
    {{187, -1}, 2507.52f, 0.9667f, 1366, 150},
    {{188, -1}, 116.0f, 1.2f, 766, 150},
    {{189, -1}, 44.8f, 0.5f, 0, 150},
    {{193, -1}, 57.6f, 0.5f, 0, 150},
    {{194, 195, -1}, 25.6f, 0.5f, 0, 150},
    {{705, -1}, 62.097f, 1.1667f, 1133, 150},
};

// Rows are searched in order, so the first row holding the id wins. An id of -1 finds nothing,
// because the terminator test comes before the comparison.
const MotionRow* findRow(std::int32_t id)
{
    for (const MotionRow& row : motionRows)
        for (std::int32_t rowId : row.ids) {
            if (rowId == -1)
                break;
            if (rowId == id)
                return &row;
        }
    return nullptr;
}

// Travel type picks the row and movement the column; -1 means the pair has no animation. RUN with
// FORWARD, row 1 and column 1, gives 173.
const std::int32_t defaultRows[8][QOMovementCon::Movements] = {
    {172, 174, 179, 180, 181, 177, 178, -1, -1, 186, -1, -1, 172},
    {172, 173, 179, 175, 176, 177, 178, -1, -1, 173, -1, -1, 196},
    {196, 193, 189, 194, 195, -1, -1, -1, -1, -1, -1, -1, 192},
    {192, 193, 189, 194, 195, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 172},
    {172, 197, 198, 199, 200, -1, -1, -1, -1, -1, -1, -1, 172},
    {172, 489, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 487},
};

// The first value is the event kind that fillAnimRequest put into the request; it selects the
// branch in dispatchEvent. Without a controller for the item the event is dropped.
void contactEvent(std::int32_t animationId, std::int32_t value, const ItemHandle& item, std::int32_t first,
                  std::int32_t second)
{
    if (QOMovementCon* con = controllerLookup ? controllerLookup(item) : nullptr)
        con->dispatchEvent(animationId, value, first, second);
}

void footstepEvent(std::int32_t animationId, std::int32_t value, const ItemHandle& item, std::int32_t, std::int32_t)
{
    QOMovementCon* con = controllerLookup ? controllerLookup(item) : nullptr;
    if (con && con->body() && con->body()->inFastArea())
        con->footstep(animationId, value);
}

} // namespace

void QOMovementCon::setSpeedFactor(float factor)
{
    speedFactor = factor;
}

void QOMovementCon::setControllerLookup(ControllerLookup lookup)
{
    controllerLookup = lookup;
}

bool QOMovementCon::hasControllerLookup() { return controllerLookup != nullptr; }

QOMovementCon* QOMovementCon::controllerOf(const ItemHandle& item)
{
    return controllerLookup ? controllerLookup(item) : nullptr;
}

void QOMovementCon::setFootstepPlayer(FootstepPlayer player)
{
    footstepPlayer = player;
}

bool QOMovementCon::hasFootstepPlayer() { return footstepPlayer != nullptr; }

void QOMovementCon::registerFrameCallbacks()
{
    FrameCallbackTable::setAnimation(6, contactEvent);
    FrameCallbackTable::setAnimation(17, footstepEvent);
}

void QOMovementCon::setTravelType(std::int16_t type, bool force)
{
    if (type < 0 || type >= TravelTypes)
        return;
    // The comparison uses the requested type before any substitution, so a request for SWIM that
    // was turned into TREADWATER runs the whole setup again when repeated.
    if (type == travelType_ && !force)
        return;
    // A water type the body lacks the ability for is replaced by the other one, or by WALK when
    // both abilities are missing. Asking for SWIM with TreadWater alone gives TREADWATER.
    if (type == SWIM && !hasAbility(Swim))
        type = hasAbility(TreadWater) ? TREADWATER : WALK;
    else if (type == TREADWATER && !hasAbility(TreadWater))
        type = hasAbility(Swim) ? SWIM : WALK;
    travelType_ = returnTravelType_ = type;
    if (type == TREADWATER || type == SWIM || type == FLY)
        abilities_ |= Dive;
    else
        abilities_ &= ~Dive;
    setTargetPitch(requestedPitch_);
    std::int32_t idle = travelAnims_[type][IDLE];
    QOAnimCon* anim = body_ ? body_->animController() : nullptr;
    if (idle != -1 && !hasAbility(NoAnim) && anim)
        anim->setIdleAnimation(idle);
    groundCheckPeriod_ = type == TREADWATER ? 200 : 500;
}

void QOMovementCon::setTravelAnimations(const std::int32_t ids[Movements], int type)
{
    if (type < 0 || type >= TravelTypes)
        return;
    std::copy(ids, ids + Movements, travelAnims_[type]);
}

void QOMovementCon::setDefaultTravelAnimations()
{
    for (int type = 0; type < 8; ++type)
        std::copy(defaultRows[type], defaultRows[type] + Movements, travelAnims_[type]);
    // defaultRows ends before LADDER, so that row is cleared here; otherwise it would keep the ids
    // it had.
    std::fill(travelAnims_[LADDER], travelAnims_[LADDER] + Movements, -1);
    std::fill(landingAnims_, landingAnims_ + 10, -1);
    landingAnims_[0] = 487;
    landingAnims_[1] = 486;
    landingCount_ = 2;
}

// With -1 the id comes from the travel table, otherwise the given id is used. The motion table
// then supplies stride and period, which updateSpeed turns into a speed. For RUN and FORWARD at
// scale 1: id 173, stride 201, period 0.7333, so about 274 units per second before any speed
// factor. Playing the animation is left to playMovementAnimation.
void QOMovementCon::selectAnimation(std::int32_t animation)
{
    // A fixup corrects the position without a new animation: pendingAnim_ is left alone and the
    // default stride sets the speed.
    if (movement_ == FIXUP) {
        strideDist_ = defaultStride_;
        stridePeriod_ = defaultPeriod_;
        updateSpeed();
        return;
    }
    if (animation == -1) {
        if (travelType_ < 0 || travelType_ >= TravelTypes || movement_ < 0 || movement_ >= Movements) {
            strideDist_ = defaultStride_;
            stridePeriod_ = defaultPeriod_;
            pendingAnim_ = -1;
            if (travelType_ == RUN)
                stridePeriod_ *= 0.5f;
            else if (travelType_ == FLY)
                stridePeriod_ *= 0.25f;
            updateSpeed();
            return;
        }
        // NoAnim keeps the pending id as it was, yet its motion row still sets the speed below.
        if (!hasAbility(NoAnim))
            pendingAnim_ = travelAnims_[travelType_][movement_];
    } else if (!hasAbility(NoAnim)) {
        pendingAnim_ = animation;
    }
    // Defaults go in first, so that an animation without a motion row does not inherit the stride,
    // start time, blend or swim sound of the one before.
    strideDist_ = defaultStride_;
    stridePeriod_ = defaultPeriod_;
    animStart_ = 0;
    setAnimBlend(150);
    animSpeed_ = 1.0f;
    swimSound_ = false;
    if (const MotionRow* row = findRow(pendingAnim_)) {
        strideDist_ = row->stride * scale_;
        if (row->period >= 0.0f)
            stridePeriod_ = row->period;
        animStart_ = row->start;
        setAnimBlend(row->blend);
        if (travelType_ == TREADWATER && (pendingAnim_ == 189 || pendingAnim_ == 193 || pendingAnim_ == 194 ||
                                          pendingAnim_ == 195))
            swimSound_ = true;
    } else if (travelType_ == FLY) {
        stridePeriod_ *= 0.25f;
    }
    updateSpeed();
}

// A speed is derived from stride and period, which are then rewritten to describe a step of one
// body diameter at that speed. With speed 274 and radiusScaled_ 20 the step is 40 long and lasts
// about 0.146. Stride and period must be set afresh before a call: two calls in a row would apply
// speedFactor twice for baseType_ 0.
void QOMovementCon::updateSpeed()
{
    // A zero period would divide by zero: such an animation gives no speed.
    float target = stridePeriod_ > 0.0f ? strideDist_ / stridePeriod_ : 0.0f;
    if (baseType_ == 0)
        target *= speedFactor;
    targetSpeed_ = target;
    strideDist_ = 2.0f * radiusScaled_;
    if (baseType_ == 0 && speedFactor > 2.0f)
        strideDist_ *= speedFactor * 0.5f;
    if (targetSpeed_ > 0.0f)
        stridePeriod_ = strideDist_ / targetSpeed_;
    // speedRamp_ is in milliseconds, hence the 0.001. From 0 to 274 with a ramp of 500 the
    // acceleration is 548; a ramp below 1 changes the speed at once.
    if (speedRamp_ < 1)
        currentSpeed_ = targetSpeed_;
    else
        acceleration_ = (targetSpeed_ - currentSpeed_) / (static_cast<float>(speedRamp_) * 0.001f);
    if (targetSpeed_ <= 0.0f) {
        targetSpeed_ = 0.0f;
        currentSpeed_ = 0.0f;
    }
}

void QOMovementCon::setStepSpeed(float unitsPerSecond)
{
    // NaN, infinite and negative speeds are ignored, leaving the previous speed and acceleration
    // in force.
    if (!std::isfinite(unitsPerSecond) || unitsPerSecond < 0.0f)
        return;
    targetSpeed_ = currentSpeed_ = unitsPerSecond;
    acceleration_ = 0.0f;
}

void QOMovementCon::fillAnimRequest(AnimRequest& request)
{
    request.animationId = pendingAnim_;
    // A waiting event kind travels with this request and comes back through contactEvent when the
    // animation reaches its marker.
    if (eventKind_ != -1)
        request.callbacks[CallbackContact] = {6, eventKind_, 0};
    request.callbacks[CallbackEvent] = {17, 0, 0};
}

bool QOMovementCon::playMovementAnimation(bool immediate)
{
    QOAnimCon* anim = body_ ? body_->animController() : nullptr;
    if (!anim)
        return false;
    AnimRequest request;
    if (immediate) {
        request.animationId = pendingAnim_;
        request.startTime = 0;
        request.speed = 1.0f;
        request.rotationBlend = animBlend_;
        request.translationBlend = 0;
    } else {
        fillAnimRequest(request);
        request.startTime = animStart_;
        request.speed = animSpeed_;
        request.rotationBlend = animBlend_;
        request.translationBlend = animBlend_;
    }
    request.lockFlags = movementLockFlags();
    // On refusal the pending animation and event kind are still in place, so the same request can
    // be made again.
    if (!anim->transitionToAnimation(request))
        return false;
    eventKind_ = -1;
    currentAnim_ = pendingAnim_;
    if (immediate)
        anim->updateNow();
    if (swimSound_ && motionSounds) {
        const ItemHandle item = body_->handle();
        if (!soundManager || soundManager->getItemSoundStatus(item) != SoundBuffer::Playing)
            motionSounds->addTemplateSound(baseType_, currentAnim_, item, "Water - Swim", "AvatarSwim",
                                           MotionSoundEntry::FlagOverlap, 0);
    }
    return true;
}

void QOMovementCon::beginAnimationOverride()
{
    QOAnimCon* anim = body_ && body_->inFastArea() ? body_->animController() : nullptr;
    if (!anim || hasAbility(NoAnim))
        return;
    // From here on selectAnimation leaves pendingAnim_ alone until endAnimationOverride. The locks
    // that belong to the current animation are released as well.
    abilities_ |= NoAnim;
    if (currentAnim_ != -1) {
        std::uint32_t locks = 0;
        getAnimationFlags(currentAnim_, locks);
        anim->unlock(locks);
    }
}

void QOMovementCon::endAnimationOverride()
{
    if (!hasAbility(NoAnim))
        return;
    abilities_ &= ~NoAnim;
    currentAnim_ = pendingAnim_ = -1;
}

bool QOMovementCon::startLandingAnimation()
{
    if (landingCount_ <= 0 || hasAbility(NoAnim))
        return false;
    // Every 0.5 of airTime_ moves one entry further, and the last entry serves all longer falls.
    // With the two defaults, 0.3 gives index 0 (487), while 0.5 or more gives index 1 (486).
    int index = std::min(landingCount_ - 1, static_cast<std::int32_t>(airTime_ * 2.0f));
    index = std::max(index, 0);
    pendingAnim_ = landingAnims_[index];
    // Kind 2 makes dispatchEvent clear AnimHold when the landing's marker arrives.
    eventKind_ = 2;
    state_ |= AnimHold;
    holdUntil_ = tick() + 1400;
    return true;
}

void QOMovementCon::dispatchEvent(std::int32_t, std::int32_t value, std::int32_t kind, std::int32_t)
{
    switch (kind) {
    case 0:
    case 3:
        state_ |= EndSlave;
        break;
    case 1:
        // Entering the water needs marker value 1, no waiting interrupt and a return type of
        // TREADWATER. The extra skip silences the next playFootstep. EndSlave is set whether or
        // not the water is entered.
        if (value == 1 && !hasState(Interrupt) && returnTravelType_ == TREADWATER) {
            ++footstepSkip_;
            onEnterWater();
        }
        state_ |= EndSlave;
        break;
    case 2:
        state_ &= ~AnimHold;
        break;
    default:
        break;
    }
}

void QOMovementCon::playFootstep()
{
    if (footstepSkip_ > 0) {
        --footstepSkip_;
        return;
    }
    playFootstepSurface(-1);
}

int QOMovementCon::playFootstepSurface(int surface) const
{
    return body_ && footstepPlayer ? footstepPlayer(surface, body_->handle()) : -1;
}
