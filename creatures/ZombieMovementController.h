#pragma once
// The zombie's controller: one shambling walk, picked by the creature type or by the body's type
// (the whole zombie or either of its two parts).

#include "motion/movement/QOMovementCon.h"

#include <cstdint>

class ZombieMovementController : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 211;
    // WALK clips by Movement; FIXUP was never given one (-1).
    static const std::int32_t zombieSet[Movements];
    static const std::int32_t firstPartSet[Movements];
    static const std::int32_t secondPartSet[Movements];

    ZombieMovementController();

    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;

    virtual void setTravelAnimationsForItem();
    virtual void setTravelAnimationsForCreature(int creatureType);
};
