#pragma once
// A humanoid that casts the spells its body item knows (item properties 114 and 115, one bit a
// spell number), choosing among attack, close-range, escape and healing spells by the target's
// distance against its sight range and by its own health, and fights with its weapon when it
// cannot cast. Type 56, the wild caster, scatters its aimed spells at the avatar.
//
// It saves only the humanoid record: the lists are rebuilt after a reset, the delays start at 0.

#include "npc/CreatureSpellCaster.h"
#include "npc/HumanoidCombatant.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>
#include <vector>

class Process;

class SpellcasterCombatant : public HumanoidCombatant {
public:
    static constexpr std::int32_t Casting = 11;
    static constexpr int listCount = 6;
    enum Category : int { AttackSpells = 0, CloseSpells = 1, HealingSpells = 2, EscapeSpells = 3 };
    static constexpr int KnownSpellsLow = 114;
    static constexpr int KnownSpellsHigh = 115;
    static constexpr std::uint32_t StationaryFlag = 0x4000;
    static constexpr int MarkerType = 1782;
    static constexpr int CastDoneCallback = 16;

    // A chosen spell: its list and its place there.
    struct Choice {
        int list = -1;
        int index = -1;
        explicit operator bool() const { return list >= 0; }
    };

    explicit SpellcasterCombatant(int npc);

    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onCastDone(int status, int value) override;
    bool shouldPursue(const Combatant* target) const override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    bool knowsAction(std::int32_t value) const override { return value >= 0 && value <= Casting; }
    bool isReadyToAttack() override;
    void fightStep() override;

    virtual void castChosenSpell(const Choice& choice);
    virtual void buildSpellLists();
    virtual bool chooseAttack(bool keep);
    virtual Choice chooseSpell();
    virtual Vector3 escapePoint();
    virtual bool canCast();
    virtual bool hasAffordableSpell() const;

    // The four category weights (attack, close range, healing, escape by list number).
    std::array<float, 4> categoryWeights();
    // The spell process of the cast under way, null when none (or once it has ended).
    Process* runningSpell() const;

    std::array<std::vector<CreatureSpellRow>, listCount> lists;
    std::array<int, listCount> inEffect{};
    std::array<int, listCount> lastCast{};
    std::int32_t castDelay = 0;
    std::uint8_t rebuild = 1;
    std::uint8_t stationary = 0;

protected:
    void carryOut(std::int32_t pending) override;
    // Aims and casts the choice; the wild caster scatters at the avatar, escapes without first
    // moving there and keeps its controller going.
    void aimAndCast(const Choice& choice, bool wild);
    void dropRunningSpell();

private:
    int chooseInList(int list);
    Process* spell_ = nullptr;
    std::int32_t spellPid_ = -1;
};

// Creature type 56: the spellcaster whose aimed spells at the avatar go astray.
class WildSpellcasterCombatant : public SpellcasterCombatant {
public:
    using SpellcasterCombatant::SpellcasterCombatant;
    void castChosenSpell(const Choice& choice) override;
};
