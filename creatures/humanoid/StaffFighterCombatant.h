#pragma once
// Creature type 40: a staff fighter that parries with its staff when a blow is coming from within
// its reach and often strikes back at once when it lowers the guard. The gargoyle (type 9) fights
// the same way with its own staff, a shorter reach and flurries of quick blows.
//
// Saved layers, after the humanoid record: i32 version 1, i32 guard timer; the gargoyle then adds
// i32 version 1, i32 flurry.

#include "npc/HumanoidCombatant.h"

#include <cstdint>

class StaffFighterCombatant : public HumanoidCombatant {
public:
    static constexpr std::int32_t saveVersion = 1;
    static constexpr int GuardAttack = 3;

    explicit StaffFighterCombatant(int npc);

    void attack() override;
    void block() override;
    void onAttackedBy(Combatant* attacker) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void equipDefaultWeapon() override;
    int endBlock() override;
    bool isReadyToAttack() override;
    void fightStep() override;
    // 1 against a stunned target; else 0 in one draw of two, otherwise 1 or 2.
    virtual int chooseAttack(bool unused);

    // ms before the guard is lowered.
    std::int32_t blockTimer = 0;

protected:
    // The staff the family falls back on.
    virtual int staffType() const { return 3692; }
};

class GargoyleCombatant : public StaffFighterCombatant {
public:
    static constexpr float FlurrySpeed = 1.35f;

    using StaffFighterCombatant::StaffFighterCombatant;

    void attack() override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;

    // Quick attacks left.
    std::int32_t flurry = 0;

protected:
    int staffType() const override { return 5389; }
};
