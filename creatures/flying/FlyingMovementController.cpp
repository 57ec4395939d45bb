#include "creatures/flying/FlyingMovementController.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/MovementBody.h"
#include "world/Item.h"

#include <algorithm>

using namespace savefields;

namespace {

constexpr float MaxBank = 1.0471976f; // 60 degrees
constexpr float RollRate = 1.5707963f; // 90 degrees a second

std::int32_t pick(const std::array<std::int32_t, FlyingMovementController::PoseSlots>& clips, std::int32_t count)
{
    count = std::clamp<std::int32_t>(count, 0, FlyingMovementController::PoseSlots);
    return count > 0 ? clips[static_cast<std::size_t>(randomInRange(0, count - 1))] : -1;
}

template <std::size_t N> void fill(std::array<std::int32_t, N>& slots, std::int32_t& count,
                                   std::initializer_list<std::int32_t> clips)
{
    slots.fill(-1);
    count = 0;
    for (std::int32_t clip : clips)
        if (count < static_cast<std::int32_t>(N))
            slots[static_cast<std::size_t>(count++)] = clip;
}

} // namespace

FlyingMovementController::FlyingMovementController()
{
    procType = ProcType;
    setName("FlyingMovementController");
    travelType_ = returnTravelType_ = FLY;
    abilities_ = (abilities_ | AvoidWater | Dive | Banking) & ~(Swim | Climb);
    maxBank_ = MaxBank;
    rollRate_ = defaultRollRate_ = RollRate;
    pitchTries_ = 1;
    yawTries_ = 1;
    strideTries_ = 2;
    strideDivisor_ = 3.0f;
}

void FlyingMovementController::setFallAnimations(std::initializer_list<std::int32_t> clips)
{
    fill(fallAnimations, fallCount, clips);
}

void FlyingMovementController::setGroundPoses(std::initializer_list<std::int32_t> clips)
{
    fill(groundPoses, groundPoseCount, clips);
}

void FlyingMovementController::setSnapTurning()
{
    yawRate_ = SnapTurnRate;
    pitchRate_ = SnapTurnRate;
}

void FlyingMovementController::restoreTurnRates()
{
    yawRate_ = defaultYawRate_;
    pitchRate_ = defaultPitchRate_;
}

bool FlyingMovementController::playPose(std::int32_t clip)
{
    Item* item = item_.get();
    QOAnimCon* anim = body_ ? body_->animController() : nullptr;
    if (clip == -1 || !Item::isLive(item) || !item->isShown() || !anim)
        return false;
    AnimRequest request;
    request.animationId = clip;
    request.speed = 1.0f;
    request.rotationBlend = 150;
    request.translationBlend = 150;
    return anim->transitionToAnimation(request);
}

void FlyingMovementController::startFall()
{
    if (fallCount > 0)
        playPose(pick(fallAnimations, fallCount));
    setTravelType(WALK, false);
    checkGround();
    if (hasState(Interrupt)) {
        state_ &= ~Interrupt;
        handleInterrupt();
    }
}

void FlyingMovementController::settleOnGround()
{
    const std::int32_t pose = pick(groundPoses, groundPoseCount);
    playPose(pose);
    if (QOAnimCon* anim = body_ ? body_->animController() : nullptr; anim && pose != -1)
        anim->setIdleAnimation(pose);
    abilities_ |= NoAnim;
}

int FlyingMovementController::save(std::FILE* file)
{
    if (QOMovementCon::save(file) != 1)
        return 0;
    bool ok = writeFloat(file, ceiling) && writeFloat(file, clearance);
    for (std::int32_t clip : fallAnimations)
        ok = ok && writeInt(file, clip);
    ok = ok && writeInt(file, fallCount);
    for (std::int32_t clip : groundPoses)
        ok = ok && writeInt(file, clip);
    ok = ok && writeInt(file, groundPoseCount) && writeInt(file, reserved[0]) && writeInt(file, reserved[1]);
    return ok ? 1 : 0;
}

int FlyingMovementController::load(std::FILE* file)
{
    if (QOMovementCon::load(file) != 1)
        return 0;
    float top = 0.0f, low = 0.0f;
    std::array<std::int32_t, PoseSlots> falls{}, poses{};
    std::int32_t falling = 0, posing = 0;
    std::array<std::int32_t, 2> spare{};
    bool ok = readFloat(file, top) && readFloat(file, low);
    for (std::int32_t& clip : falls)
        ok = ok && readInt(file, clip);
    ok = ok && readInt(file, falling);
    for (std::int32_t& clip : poses)
        ok = ok && readInt(file, clip);
    ok = ok && readInt(file, posing) && readInt(file, spare[0]) && readInt(file, spare[1]);
    if (!ok)
        return 0;
    ceiling = top;
    clearance = low;
    fallAnimations = falls;
    fallCount = std::clamp<std::int32_t>(falling, 0, PoseSlots);
    groundPoses = poses;
    groundPoseCount = std::clamp<std::int32_t>(posing, 0, PoseSlots);
    reserved = spare;
    return 1;
}
