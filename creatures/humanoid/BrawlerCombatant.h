#pragma once
// Creature types 49 and 63: bare-handed fighters. They never equip a weapon: every reset puts
// them back to fists, and drawing raises the fists.

#include "npc/HumanoidCombatant.h"

class BrawlerCombatant : public HumanoidCombatant {
public:
    explicit BrawlerCombatant(int npc);

    void attack() override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    bool isReadyToAttack() override;
    void fightStep() override;
    // true keeps the attack number; false draws 0 (one in two), else 1 or 2.
    virtual int chooseAttack(bool keep);
};

// Creature type 63: fights exactly as the brawler.
class BrawlerVariantCombatant : public BrawlerCombatant {
public:
    using BrawlerCombatant::BrawlerCombatant;
};
