#pragma once
// The slasher: a flying spell-caster that circles and swoops past the avatar and casts from its
// spell node. An orb circles it, absorbs blows and keeps its damage immunities while it exists; a
// destroyed orb comes back ten game minutes later, on the same game day only.

#include "creatures/flying/StrafingFlyer.h"
#include "npc/CreatureSpellCaster.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>
#include <vector>

class SlasherMovementController;

class SlasherCombatant : public StrafingFlyer {
public:
    // Version 4 adds the orb's respawn day; 1 to 3 load with the day of the loaded clock. Version 5
    // adds the wandering's flags, deadlines and heading count; older records load with a decision
    // and a heading due at once, as before.
    static constexpr int saveVersion = 5;
    // Base records older than this one have nothing of the slasher after them.
    static constexpr std::int32_t firstBaseVersionWithOwnFields = 5;
    static constexpr int OrbType = 3744;
    static constexpr int CastAnimation = 1048;
    static constexpr int CastSpellNumber = 10;
    static constexpr std::int32_t OrbCharge = 30;
    // Game-clock units until a destroyed orb may come back (ten game minutes).
    static constexpr std::uint32_t OrbRespawnUnits = 90000;

    explicit SlasherCombatant(int npc);
    ~SlasherCombatant() override;

    void attack() override;
    void die() override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    bool combatStep(std::uint32_t frameStep) override;
    int chooseNextState() override;
    // Locks both body channels; no follow idle, nothing remembered.
    bool playSpecialAnimation(int animation, int blendMs, int startFrame, float speed, int followIdle) override;

    // The known spells by target mode, from the item's properties 114 and 115; spell 10 when the
    // first list stays empty.
    virtual void buildSpellLists();

    // Orb damage and motion, and the orb's return (steps 2 and 3 of the combat step).
    void tendOrb();
    // The entry of list 0 the ranking settles on at this mana (remembered as last chosen).
    int rankSpells(int mana);

    SlasherMovementController* slasherController() const;

    std::uint32_t spellCooldown = 0;
    std::int32_t reserved = 0;
    std::uint8_t forceDecision = 0;
    ItemHandle castTarget;
    std::int32_t castFlags = 0;
    std::int32_t orbCharge = OrbCharge;
    std::uint32_t orbRespawnTime = 0;
    std::int32_t orbRespawnDay = 0;
    std::array<std::vector<CreatureSpellRow>, 6> spellLists;
    std::array<std::int32_t, 6> counters{};
    std::array<std::int32_t, 6> lastChosen{-1, -1, -1, -1, -1, -1};
    ItemHandle orb;
    std::int32_t lastHitPoints = 0;
    std::int32_t cheapestMana = 1000;
    Vector3 orbOffset;
    Vector3 orbDrift;

protected:
    void landedDead() override { crash(); }

private:
    void makeOrb();
    void wearOrbResistances();
    void destroyOrb();
};
