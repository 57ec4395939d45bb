#pragma once
// The farmyard chicken (creature type 60): it never fights. Through the creature-idle hooks it
// pecks, flaps, turns on the spot and waits; it flees flapping when the avatar comes within 64
// units or when someone uses it. Times are milliseconds of the system tick count.

#include "creatures/BeastCombatant.h"

#include <cstdint>

class ChickenCombatant : public BeastCombatant {
public:
    static constexpr int DeathAnimation = 1094;
    static constexpr int PeckAnimation = 1095;
    static constexpr int FleeAnimation = 1096;
    static constexpr int FlapAnimation = 1097;
    static constexpr float AvatarNear = 64.0f;

    explicit ChickenCombatant(int npc) : BeastCombatant(npc) {}

    void die() override;
    void onUsed() override;
    void onAnimEnd(int animation) override;
    void onMoveDone(int value1, int value2, int blocked) override;
    void resetCombatState() override;
    void updateIdle() override;
    bool endsIdle() override { return engaged != 0; }

    std::uint8_t ready = 1;
    // The last idle clip chosen (peck or flap), 0 none.
    std::int32_t idleAnimation = 0;
    std::uint32_t waitLength = 0;
    std::uint32_t waitStart = 0;

private:
    void flee();
};
