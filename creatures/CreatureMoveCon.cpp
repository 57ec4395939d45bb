/*
 * Gives creature controllers their shared helpers: small fixed lists of clips for falling and
 * lying, their saving and loading, and the set-up of clip tables, body size and stride. The lists
 * are filled by the set functions or by a load, and startFall and settleOnGround later draw from
 * them at random. The stride helpers change the stride fields that the speed is worked out from.
 */
#include "creatures/CreatureMoveCon.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <algorithm>

using namespace savefields;

namespace creaturemovecon {

using Slots = std::array<std::int32_t, CreatureMoveCon::PoseSlots>;

// The count is clamped before it bounds the roll, so a bad count cannot index past the five slots.
// An empty list gives -1, which playPose turns down.
std::int32_t pick(const Slots& clips, std::int32_t count)
{
    count = std::clamp<std::int32_t>(count, 0, CreatureMoveCon::PoseSlots);
    return count > 0 ? clips[static_cast<std::size_t>(randomInRange(0, count - 1))] : -1;
}

// Slots left over hold -1, and clips beyond the fifth are dropped.
void fill(Slots& slots, std::int32_t& count, std::initializer_list<std::int32_t> clips)
{
    slots.fill(-1);
    count = 0;
    for (std::int32_t clip : clips)
        if (count < CreatureMoveCon::PoseSlots)
            slots[static_cast<std::size_t>(count++)] = clip;
}

bool writeSlots(std::FILE* file, const Slots& slots, std::int32_t count)
{
    bool ok = true;
    // After the first failed write the rest are skipped. All five slots are written whatever the
    // count, which keeps the record's size fixed.
    for (std::int32_t clip : slots)
        ok = ok && writeInt(file, clip);
    return ok && writeInt(file, count);
}

bool readSlots(std::FILE* file, Slots& slots, std::int32_t& count)
{
    bool ok = true;
    for (std::int32_t& clip : slots)
        ok = ok && readInt(file, clip);
    return ok && readInt(file, count);
}

} // namespace creaturemovecon

void CreatureMoveCon::setFallAnimations(std::initializer_list<std::int32_t> clips)
{
    creaturemovecon::fill(fallAnimations, fallCount, clips);
}

void CreatureMoveCon::setGroundPoses(std::initializer_list<std::int32_t> clips)
{
    creaturemovecon::fill(groundPoses, groundPoseCount, clips);
}

bool CreatureMoveCon::playPose(std::int32_t clip)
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

void CreatureMoveCon::startFall()
{
    if (fallCount > 0)
        playPose(creaturemovecon::pick(fallAnimations, fallCount));
    setTravelType(WALK, false);
    checkGround();
    // The bit is cleared before the handler runs, so one interrupt is handled once.
    if (hasState(Interrupt)) {
        state_ &= ~Interrupt;
        handleInterrupt();
    }
}

void CreatureMoveCon::settleOnGround()
{
    // The same pick is played and made the idle clip, so the body does not change pose afterwards.
    // Without poses the idle clip stays as it was.
    const std::int32_t pose = creaturemovecon::pick(groundPoses, groundPoseCount);
    playPose(pose);
    if (QOAnimCon* anim = body_ ? body_->animController() : nullptr; anim && pose != -1)
        anim->setIdleAnimation(pose);
    abilities_ |= NoAnim;
}

bool CreatureMoveCon::writePoses(std::FILE* file) const
{
    return creaturemovecon::writeSlots(file, fallAnimations, fallCount) && creaturemovecon::writeSlots(file, groundPoses, groundPoseCount) &&
           writeInt(file, reserved[0]) && writeInt(file, reserved[1]);
}

bool CreatureMoveCon::readPoses(std::FILE* file)
{
    creaturemovecon::Slots falls{}, poses{};
    std::int32_t falling = 0, posing = 0;
    std::array<std::int32_t, 2> spare{};
    if (!creaturemovecon::readSlots(file, falls, falling) || !creaturemovecon::readSlots(file, poses, posing) || !readInt(file, spare[0]) ||
        !readInt(file, spare[1]))
        return false;
    fallAnimations = falls;
    fallCount = std::clamp<std::int32_t>(falling, 0, PoseSlots);
    groundPoses = poses;
    groundPoseCount = std::clamp<std::int32_t>(posing, 0, PoseSlots);
    reserved = spare;
    return true;
}

void CreatureMoveCon::prepareBody(float radius, float height)
{
    setDefaultTravelAnimations();
    // An animation controller the model already has is kept.
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(radius, height);
}

void CreatureMoveCon::setStride(float distance, float period, bool fixed, float speed)
{
    // A distance of 20 at scale 1.5 becomes 30; a fixed one stays 20.
    strideDist_ = fixed ? distance : distance * scale_;
    stridePeriod_ = period;
    if (speed > 0.0f)
        animSpeed_ = speed;
    updateSpeed();
}

void CreatureMoveCon::setStrideAtOnce(float distance, float period, bool fixed, float speed)
{
    // The ramp has to go first, because setStride ends by updating the speed.
    speedRamp_ = 0;
    setStride(distance, period, fixed, speed);
}

void CreatureMoveCon::strideToHalfRadius()
{
    strideDist_ = 0.5f * radiusScaled_;
    // A scaled radius of 30 gives a stride of 15, and at speed 60 a period of 0.25 s. A target
    // speed of 0 keeps the old period and avoids the division.
    if (targetSpeed_ > 0.0f)
        stridePeriod_ = strideDist_ / targetSpeed_;
}

void CreatureMoveCon::setTable(int travelType, std::initializer_list<std::pair<int, std::int32_t>> clips)
{
    std::int32_t ids[Movements];
    for (std::int32_t& id : ids)
        id = -1;
    // Movement codes index the array directly, so each must be below Movements. If one is listed
    // twice, the later clip wins.
    for (const auto& [movement, clip] : clips)
        ids[movement] = clip;
    setTravelAnimations(ids, travelType);
}
