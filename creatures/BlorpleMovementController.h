#pragma once
// The blorple's controller: it flies close to the ground with short strides and refuses to start
// a move while story flag 751 holds it or while its item cannot be placed; it still turns and
// animates in place.

#include "creatures/CreatureMoveCon.h"

class BlorpleMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 156;
    static constexpr int HoldFlag = 751;
    // The story flag's value; installed by the game (without it nothing holds the blorple).
    static inline int (*storyFlag)(int flag) = nullptr;

    BlorpleMovementController();
    bool setItem(MovementBody* body) override;
    void startNextCommand() override;
};
