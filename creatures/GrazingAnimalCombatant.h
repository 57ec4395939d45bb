#pragma once
// The grazing animals (creature types 33 and 43): they never attack. They amble about in short
// random walks, stop now and then to graze, drift home the farther they have strayed, and bolt
// away from the side a blow came from. Times are milliseconds of the system tick count; nothing
// of the class is saved, so a loaded animal starts afresh.

#include "creatures/BeastCombatant.h"

#include <cstdint>

class GrazingAnimalCombatant : public BeastCombatant {
public:
    enum State : std::int32_t { Graze = 0, GoHome = 1, Flee = 2, Dead = 3 };
    enum Flag : std::uint32_t { NeedsInit = 0x1, Grazing = 0x2, Collided = 0x4 };
    static constexpr int DeathAnimation = 341;
    static constexpr int GrazeAnimation = 343;

    explicit GrazingAnimalCombatant(int npc);

    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onUsed() override;
    void onAnimEnd(int animation) override;
    void onMoveCollision(int value1, int value2) override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return state; }

    void initialise();
    bool shouldGoHome() const;
    void setState(std::int32_t next);
    void grazeStep();
    void goHomeStep();
    void fleeStep();

    std::int32_t state = Graze;
    Vector3 homePosition;
    // Distance from home at which going home becomes certain.
    float homeRange = 500.0f;
    std::uint32_t flags = NeedsInit;
    std::uint32_t nextStateCheckTime = 0;
    std::uint32_t nextGrazeTime = 0;
    // The controller's scaled cylinder radius, taken by initialise.
    float ownRadius = 0.0f;
    std::int32_t lastHitDirection = 0;

private:
    // The controller's turn rate (radians a second); below 0 its default.
    void setTurnRate(float rate);
    // A walk to the point at the heading turned by degrees, distance away.
    void walkOff(float degrees, float distance);
};
