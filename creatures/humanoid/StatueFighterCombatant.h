#pragma once
// Creature type 62: a shield fighter that, lying dormant (body item flag 0x4000), turns to stone
// when struck by damage of kind 11: it plays its petrifying clip, stays frozen for its freeze time
// and then for as long as the camera sees it, and fights again once out of view.

#include "creatures/humanoid/ShieldFighterCombatant.h"

#include <cstdint>

class Item;

class StatueFighterCombatant : public ShieldFighterCombatant {
public:
    static constexpr std::int32_t TurningToStone = 11;
    static constexpr std::int32_t Frozen = 12;
    static constexpr int StoneAnimation = 599;
    static constexpr std::uint32_t DormantFlag = 0x4000;
    static constexpr int FreezeSecondsProperty = 117;
    static constexpr int PetrifyingKind = 11;

    // Whether the camera sees the item's model; null: never.
    static inline bool (*visibleFromView)(Item* item) = nullptr;

    explicit StatueFighterCombatant(int npc);

    void stun(std::int32_t ms) override;
    void endStun() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimLoop(int animation, int marker) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    bool knowsAction(std::int32_t value) const override { return value >= 0 && value <= Frozen; }
    bool isReadyToAttack() override;

    virtual void checkDormant();
    virtual void startFreeze();
    virtual void stayFrozen();

    std::uint8_t needsCheck = 0;
    std::uint8_t dormant = 0;
    std::int32_t freezeTime = 0;

protected:
    int shieldType() const override { return 2661; }
    int swordType() const override { return 1042; }
};
