#pragma once
// The small flying animals' combatants: the butterfly and the songbird roam and perch (the
// songbird sings and preens on its perch and stays there at night); the dragonfly hovers and darts
// about its anchor as its idle behaviour.

#include "creatures/flying/FlyingCombatant.h"

#include <cstdint>

class ButterflyCombatant : public FlyingCombatant {
public:
    explicit ButterflyCombatant(int npc);
};

class SongbirdCombatant : public FlyingCombatant {
public:
    static constexpr int PerchedIdle = 810;
    static constexpr int SongAnimation = 812;

    explicit SongbirdCombatant(int npc);

    void perchedStep() override;
    // A perched songbird keeps its perch through the night; perching stretches the state time.
    void setFlightState(int state) override;
    // Night runs from 18:30 to 05:30 by the weather's clock.
    static bool isNight();

    std::int32_t songIntervalMin = 3000, songIntervalMax = 8000;
};

// Saved layer, after the combatant record from base version 10 on (an older record ends with the
// base record and starts the dragonfly afresh): uint8 hovering, uint8 turn toggle, int32 the hover's
// length (ms), uint32 ms since the hover began (0xFFFFFFFF: none began).
class DragonflyCombatant : public Combatant {
public:
    static constexpr int DeathAnimation = 1092;
    static constexpr std::int32_t firstBaseVersionWithOwnFields = 10;

    explicit DragonflyCombatant(int npc);

    bool save(std::FILE* stream) const override;
    bool load(std::FILE* stream) override;
    // A loaded dragonfly goes on with its hover and its controller's commands.
    bool resetsOnLoad() const override { return false; }
    void die() override;
    void onMoveDone(int value1, int value2, int extra) override;
    void resetCombatState() override;
    void updateIdle() override;
    bool endsIdle() override { return engaged == 1; }

    // A short flight to a point 100 to 200 units off, only near the anchor.
    void dart();

    std::uint8_t hovering = 1;
    std::uint8_t turnToggle = 0;
    std::int32_t hoverLength = 0;
    std::uint32_t hoverStart = 0;
};
