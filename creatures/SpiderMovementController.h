#pragma once
// The spider's controller: eight legs on one walk clip played at three gaits (creep, walk, run),
// each with its own turn rate and stride; it follows the slope, keeps out of water and climbs
// high steps.

#include "motion/movement/QOMovementCon.h"

#include <array>
#include <cstdint>

class SpiderMovementController : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 155;
    static constexpr std::int32_t IdleAnimation = 925;
    static constexpr std::int32_t WalkAnimation = 934;
    enum Gait : std::int32_t { Creep = -1, Walk = 0, Run = 1 };
    // The WALK clips by Movement; FIXUP was never given one (-1).
    static const std::int32_t walkSet[Movements];

    SpiderMovementController();

    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    void updateSpeed() override;

    // Process::run drives the controller, so the gaits carry their own names.
    virtual void runGait();
    virtual void walkGait();
    virtual void creepGait();

    std::int32_t gait = Creep;
    std::array<std::int32_t, 2> reserved{};
    float turnRate() const { return yawRate_; }

private:
    void setGait(std::int32_t next, float rate);
};
