#pragma once
// The swan (creature type 59): it never fights. Driven by the creature-idle activity it swims in
// single forward strokes, now and then plays an idle clip, turns aside when its way is blocked
// (about after four blocked strokes) and makes off when the avatar comes within 64 units.

#include "creatures/BeastCombatant.h"

#include <cstdint>

class SwanCombatant : public BeastCombatant {
public:
    static constexpr int DeathAnimation = 1100;
    static constexpr int RestAnimation = 1101;
    static constexpr int StrokeAnimation = 1102;
    static constexpr float AvatarNear = 64.0f;

    explicit SwanCombatant(int npc) : BeastCombatant(npc) {}

    void die() override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onMoveDone(int value1, int value2, int blocked) override;
    void resetCombatState() override;
    void updateIdle() override;

    // The last stroke or clip has ended; the next idle step may act.
    std::uint8_t ready = 1;
};
