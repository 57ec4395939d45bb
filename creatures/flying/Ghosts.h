#pragma once
// The ghost roams and perches without collisions; the night ghost attacks most of the time, keeps
// diving only at targets that stand in darkness at night, drops to the ground when badly hurt, and
// can show itself with a glow on its head that swells and fades.

#include "creatures/flying/FlyingCombatant.h"

#include <cstdint>

class ElementInstance;

class GhostCombatant : public FlyingCombatant {
public:
    explicit GhostCombatant(int npc);
};

class NightGhostCombatant : public GhostCombatant {
public:
    // flightFlags: knocked to the ground.
    static constexpr std::uint32_t KnockedDown = 0x400;
    enum FadeFlag : std::int32_t { Showing = 1, Swelling = 2, Fading = 8 };
    static constexpr int ShowAnimation = 504;
    static constexpr int GlowAppearance = 2525;
    static constexpr int SignalledType = 576;
    // Below this share of its hit points (percent) a hit knocks the ghost to the ground.
    static constexpr int KnockDownPercent = 25;

    explicit NightGhostCombatant(int npc);
    ~NightGhostCombatant() override;

    void attack() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    bool combatStep(std::uint32_t frameStep) override;
    int chooseNextState() override;

    // The light at the target (0..255); 255 without one.
    virtual int darknessAtTarget();
    virtual void startShowing();
    virtual void fadeStep();
    // Night by the clock (18:30 to 05:30), or indoors.
    static bool isNightTime();
    // Light of 59 or less at night.
    bool isDarkAtTarget();

    std::uint32_t nextDarknessCheck = 0;
    std::int32_t fadeFlags = 0;
    std::uint32_t fadeLength = 1500;
    std::uint32_t fadeStart = 0;
    std::uint32_t glowAttachment = 0;
    ElementInstance* glow = nullptr;

private:
    void removeGlow();
    void setGlow(float t, float growth, float alpha);
};
