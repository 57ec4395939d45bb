/*
 * Drives one walk clip at three speeds. A gait call stores the gait and turn rate and reselects
 * the animation; selectAnimation turns the gait into clip speed, stride and period, and
 * updateSpeed turns those into movement speed. Both read gait, so it must be set before either
 * runs. The gait is also saved, after the base controller's data.
 */
#include "creatures/SpiderMovementController.h"

#include "core/SaveStream.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

namespace spidermovementcontroller {

constexpr float Pi = 3.14159265358979f;
constexpr std::uint32_t SlopeFollowing = 0x8000;
constexpr std::int32_t WalkStartFrame = 1533;

} // namespace spidermovementcontroller

const std::int32_t SpiderMovementController::walkSet[Movements] = {
    IdleAnimation, WalkAnimation, -1, -1, -1, WalkAnimation, WalkAnimation, -1, -1, WalkAnimation, -1, -1, -1};

SpiderMovementController::SpiderMovementController()
{
    procType = ProcType;
    setName("SpiderMovementController");
    setRunMask(63);
    yawRate_ = defaultYawRate_ = spidermovementcontroller::Pi / 2.0f;
    pitchRate_ = defaultPitchRate_ = spidermovementcontroller::Pi / 2.0f;
    slideAngle_ = 40.0f * spidermovementcontroller::Pi / 180.0f;
    maxStep_ = 150.0f;
    maxDrop_ = 250.0f;
    shadowScale_ = 2.0f;
    abilities_ = (abilities_ & ~FallWalk) | AvoidWater | spidermovementcontroller::SlopeFollowing;
}

int SpiderMovementController::save(std::FILE* file)
{
    if (QOMovementCon::save(file) != 1)
        return 0;
    // Two zeros fill the slots that load reads into reserved, so the record keeps its length.
    return SaveStream::writeI32(gait, file) && SaveStream::writeI32(0, file) && SaveStream::writeI32(0, file) ? 1 : 0;
}

int SpiderMovementController::load(std::FILE* file)
{
    if (QOMovementCon::load(file) != 1)
        return 0;
    std::int32_t loaded = Creep;
    std::array<std::int32_t, 2> spare{};
    if (!SaveStream::readI32(loaded, file) || !SaveStream::readI32(spare[0], file) ||
        !SaveStream::readI32(spare[1], file))
        return 0;
    // Assigned only after all reads succeed; a gait outside -1 to 1 becomes Creep.
    gait = loaded < Creep || loaded > Run ? Creep : loaded;
    reserved = spare;
    return 1;
}

bool SpiderMovementController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(60.0f, 60.0f);
    return true;
}

void SpiderMovementController::setDefaultTravelAnimations()
{
    setTravelAnimations(walkSet, WALK);
}

void SpiderMovementController::selectAnimation(std::int32_t animation)
{
    QOMovementCon::selectAnimation(animation);
    const float scale = scale_ > 0.0f ? scale_ : 1.0f;
    if (pendingAnim_ != WalkAnimation) {
        stridePeriod_ = 1.0f / 3.0f;
        strideDist_ = 128.0f * scale;
    } else {
        animStart_ = spidermovementcontroller::WalkStartFrame;
        strideDist_ = 75.0f * scale;
        // Scale cancels out of the ground speed: walking at scale 1 is 75 units in 2 s, at scale 2
        // it is 150 in 4 s, both 37.5 per second, with the larger spider's clip playing slower.
        // Creep gives about 12.4 and Run 225.
        const float v = gait == Creep ? 0.33f / scale : gait == Walk ? 1.0f / scale : 4.0f / scale;
        animSpeed_ = v;
        stridePeriod_ = gait == Run ? (2.0f / v) * (2.0f / 3.0f) : 2.0f / v;
    }
    updateSpeed();
}

void SpiderMovementController::updateSpeed()
{
    const float target = stridePeriod_ > 0.0f ? strideDist_ / stridePeriod_ : 0.0f;
    targetSpeed_ = target;
    const float factor = gait == Creep ? 0.25f : gait == Walk ? 1.0f : 2.0f;
    // The stride is replaced by one based on the body radius, and the period is recomputed to keep
    // the speed: with radiusScaled_ 60, Walk at 37.5 per second gets a period of 1.6 s.
    strideDist_ = radiusScaled_ * factor;
    if (targetSpeed_ > 0.0f)
        stridePeriod_ = strideDist_ / targetSpeed_;
    // animBlend_ is in milliseconds: going from 0 to 37.5 over 300 ms gives 125 per second
    // squared; with no blend the speed jumps.
    if (animBlend_ >= 1)
        acceleration_ = (targetSpeed_ - currentSpeed_) / (static_cast<float>(animBlend_) / 1000.0f);
    else
        currentSpeed_ = targetSpeed_;
    if (targetSpeed_ <= 0.0f) {
        targetSpeed_ = 0.0f;
        currentSpeed_ = 0.0f;
    }
}

void SpiderMovementController::setGait(std::int32_t next, float rate)
{
    gait = next;
    // The rates the gaits pass are in radians: 270 degrees for Run, 45 for Walk, 10 for Creep.
    yawRate_ = rate;
    pendingAnim_ = -1;
    selectAnimation(-1);
}

void SpiderMovementController::runGait()
{
    setGait(Run, 4.712389f);
}

void SpiderMovementController::walkGait()
{
    setGait(Walk, 0.7853982f);
}

void SpiderMovementController::creepGait()
{
    setGait(Creep, 0.1745329f);
}
