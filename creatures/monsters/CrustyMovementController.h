#pragma once
// The crusty's controller: a shelled scuttler kept aligned with the ground, walking slopes up to
// 30 degrees; its walk table switches to the shell's (idle only) while it hides.

#include "creatures/CreatureMoveCon.h"

#include <cstdint>

class CrustyMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 172;

    CrustyMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;

    void useShellTable();
    void useNormalTable();
};
