#pragma once
// The ghosts' controller: it flies without collisions. The flying creatures' turn-rate switches,
// falls and ground poses do nothing on it.

#include "creatures/CreatureMoveCon.h"

#include <cstdint>

class GhostMoveCon : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 173;

    GhostMoveCon();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    void startFall() override {}
    void settleOnGround() override {}
};
