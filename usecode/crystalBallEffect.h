#pragma once
// The vision of a crystal ball: a particle effect at the ball, then the ball's trigger 0 (which
// typically starts a scripted camera). A running scripted camera takes the vision over with the
// eye effect; otherwise a second effect plays at the ball for three seconds. It runs while time
// is stopped too and is never saved: it locks saving from its start to its end, so that no save
// and load cuts the vision short of the ball's trigger.

#include <cstdint>

#include "usecode/SavingHold.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

class crystalBallEffect : public ItemProcess {
public:
    static constexpr int Effect = 1010;
    static constexpr int OpeningVariant = 2;
    static constexpr int VisionVariant = 5;
    static constexpr std::uint32_t VisionMs = 3000;

    explicit crystalBallEffect(Item* ball);
    ~crystalBallEffect() override;
    void run() override;

    int stage() const { return stage_; }
    const ItemHandle& effectItem() const { return effectItem_; }

private:
    ItemHandle ball_;
    ItemHandle effectItem_;
    std::int32_t stage_ = 0;
    std::uint32_t elapsed_ = 0;
    std::uint32_t duration_ = VisionMs;
    SavingHold savingHold_;
};
