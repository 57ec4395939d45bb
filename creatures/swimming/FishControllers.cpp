/*
 * Fits the swimming movement controller to shoal fish and to the predatory fish. Each variant
 * fills the SWIM table with the clips for its directions of travel, and after the base has
 * selected a clip, looks up its stride and applies it at once. The school and small fish share one
 * class and differ in process type and name.
 */
#include "creatures/swimming/FishControllers.h"

namespace fishcontrollers {

constexpr float Pi = 3.14159265358979f;
constexpr std::uint32_t OffScreenSleep = 0x1000;


// The distance and period belonging to one clip: 358 covers 256 in 1.6, a rate of 160, against
// about 98 for 359.
struct Stride {
    std::int32_t animation;
    float distance, period;
};
constexpr Stride ShoalStrides[] = {
    {356, 25.6f, 1.6333333f}, {357, 140.8f, 1.4666667f}, {358, 256.0f, 1.6f}, {359, 128.0f, 1.3f}};
constexpr Stride PredatorStrides[] = {{939, 19.2f, 1.4666667f}, {940, 0.0f, 0.53333336f}, {941, 0.0f, 2.3666666f},
                                      {944, 268.8f, 0.6666667f}, {945, 160.0f, 0.6666667f}, {946, 0.0f, 0.6666667f}};

// Null for a clip outside the table; the callers then leave the stride as the base set it.
template <std::size_t N> const Stride* strideOf(const Stride (&table)[N], std::int32_t animation)
{
    for (const Stride& s : table)
        if (s.animation == animation)
            return &s;
    return nullptr;
}

} // namespace fishcontrollers

ShoalMovementController::ShoalMovementController(std::int32_t type, const char* name)
{
    procType = type;
    setName(name);
    abilities_ |= fishcontrollers::OffScreenSleep;
}

bool ShoalMovementController::setItem(MovementBody* body)
{
    if (!SwimmingMovementController::setItem(body))
        return false;
    // Runs only once the base has accepted the body.
    prepareBody(10.0f, 10.0f);
    return true;
}

void ShoalMovementController::setDefaultTravelAnimations()
{
    useNormalSwim();
}

void ShoalMovementController::useNormalSwim()
{
    setTable(SWIM, {{IDLE, 359}, {FORWARD, 359}, {TURNLEFT, 359}, {TURNRIGHT, 359}, {DIVE, 359}, {STEEP, 359}});
}

// Only idling keeps clip 359; every other entry changes to the quicker 358.
void ShoalMovementController::useFastSwim()
{
    setTable(SWIM, {{IDLE, 359}, {FORWARD, 358}, {TURNLEFT, 358}, {TURNRIGHT, 358}, {DIVE, 358}, {STEEP, 358}});
}

void ShoalMovementController::selectAnimation(std::int32_t animation)
{
    // The base goes first because the lookup uses pendingAnim_, not the requested animation.
    // strideOf needs no qualifier, as its argument's type lies in the same namespace.
    SwimmingMovementController::selectAnimation(animation);
    if (const fishcontrollers::Stride* s = strideOf(fishcontrollers::ShoalStrides, pendingAnim_))
        setStrideAtOnce(s->distance, s->period, false);
}

FishSchoolMovementController::FishSchoolMovementController()
    : ShoalMovementController(ProcType, "FishSchoolMovementController")
{
}

SmallFishMovementController::SmallFishMovementController()
    : ShoalMovementController(ProcType, "SmallFishMovementController")
{
}

PredatoryFishMovementController::PredatoryFishMovementController()
{
    procType = ProcType;
    setName("PredatoryFishMovementController");
    greatestDepth = 300.0f;
    surfaceClearance = 0.0f;
    swimDepth_ = 20.0f;
    // Only the default rates: the current ones stay the base's until restoreTurnRates.
    defaultYawRate_ = fishcontrollers::Pi;
    defaultPitchRate_ = fishcontrollers::Pi / 2.0f;
    setGroundPoses({939});
}

bool PredatoryFishMovementController::setItem(MovementBody* body)
{
    if (!SwimmingMovementController::setItem(body))
        return false;
    prepareBody(25.0f, 30.0f);
    return true;
}

void PredatoryFishMovementController::setDefaultTravelAnimations()
{
    // Unlike the shoal fish, it has separate turning and jumping clips.
    setTable(SWIM, {{IDLE, 945}, {FORWARD, 945}, {TURNLEFT, 946}, {TURNRIGHT, 946}, {DIVE, 945}, {STEEP, 945},
                         {JUMPING, 941}});
}

void PredatoryFishMovementController::selectAnimation(std::int32_t animation)
{
    SwimmingMovementController::selectAnimation(animation);
    if (const fishcontrollers::Stride* s = strideOf(fishcontrollers::PredatorStrides, pendingAnim_))
        setStrideAtOnce(s->distance, s->period, false);
}

void PredatoryFishMovementController::setSnapTurning()
{
    // Twice the default rate set in the constructor; defaultYawRate_ itself stays unchanged.
    yawRate_ = 2.0f * fishcontrollers::Pi;
}
