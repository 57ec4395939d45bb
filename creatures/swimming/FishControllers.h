#pragma once
// The movement controllers of the fish: the school and the small fish (each with a normal and a
// fast swim set) and the predatory fish.

#include "creatures/swimming/SwimmingMovementController.h"

#include <cstdint>

// The school's and the small fish's shared controller design.
class ShoalMovementController : public SwimmingMovementController {
public:
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    void useFastSwim();
    void useNormalSwim();

protected:
    explicit ShoalMovementController(std::int32_t type, const char* name);
};

class FishSchoolMovementController : public ShoalMovementController {
public:
    static constexpr std::int32_t ProcType = 170;
    FishSchoolMovementController();
};

class SmallFishMovementController : public ShoalMovementController {
public:
    static constexpr std::int32_t ProcType = 87;
    SmallFishMovementController();
};

class PredatoryFishMovementController : public SwimmingMovementController {
public:
    static constexpr std::int32_t ProcType = 168;
    PredatoryFishMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    // A snap turn: 360 degrees a second.
    void setSnapTurning() override;
};
