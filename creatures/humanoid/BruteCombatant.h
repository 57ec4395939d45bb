#pragma once
// The brute: a huge club fighter that cannot be knocked down, knocks down whatever its blow lands
// on (before the blow's damage is felt, so even a killing blow throws the victim), often roars
// after a hit, waits 4 to 7 s between blows and takes no side steps.

#include "npc/HumanoidCombatant.h"

#include <cstdint>

class BruteCombatant : public HumanoidCombatant {
public:
    // Action state and pending action: roaring.
    static constexpr std::int32_t Roaring = 11;
    static constexpr int AttackAnimation = 213;
    static constexpr int RoarAnimation = 288;
    static constexpr int DeathAnimation = 603;
    static constexpr int DrawnIdle = 613;
    static constexpr int SheathedIdle = 172;
    static constexpr int WeaponType = 4940;
    // The knock-down reaction a landed blow gives the victim.
    static constexpr int KnockDownKind = 5;

    explicit BruteCombatant(int npc);

    void attack() override;
    bool walkTo(const Vector3&, int) override { return true; }
    void die() override;
    void onHitDealt(const Sphere& contact, Combatant* victim, int amount, std::uint32_t types, int bloodied,
                    int sound) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    bool knowsAction(std::int32_t value) const override { return value >= 0 && value <= Roaring; }
    void equipDefaultWeapon() override;
    void drawWeapon(float speed) override;
    void sheatheWeapon(float speed) override;
    bool knockDown() override { return false; }
    bool isReadyToAttack() override;

    void fightStep() override;
    virtual void roar();
    // Always the first attack: with false the attack number becomes 0. Answers its argument.
    virtual bool chooseAttack(bool keep);

private:
    // Plays the clip, stopping the controller first when the clip's flags ask for it.
    void play(int animation, float speed, bool loopCallback);
    void setIdle(int animation);
};
