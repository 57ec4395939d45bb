#pragma once
// Creature type 38: an archer that shoots from range, backs away from targets that come within
// 500 units (each retreat wider and shorter until its attack limit, then it holds its ground) and
// waits longer between shots the farther its target is: 1000 ms point blank to 5000 ms at the
// bow's full range. Creature type 34, the timid kind, only backs away and watches.
//
// Saved layer, after the humanoid record: i32 version 1, f32 bow range, u8 hold ground.

#include "npc/HumanoidCombatant.h"

#include <cstdint>

class ArcherCombatant : public HumanoidCombatant {
public:
    static constexpr std::int32_t saveVersion = 1;
    static constexpr int BowType = 4836;
    static constexpr int ArrowType = 1298;
    static constexpr std::uint32_t HoldGroundFlag = 0x4000;
    static constexpr std::uint32_t NeedsSightFlag = 0x8000;
    static constexpr float RetreatDistance = 500.0f;

    explicit ArcherCombatant(int npc);

    void attack() override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void equipDefaultWeapon() override;
    bool isReadyToAttack() override;
    void fightStep() override;
    virtual void retreat();

    // The delay after a shot at that distance: 1000 ms plus up to 4000 across the bow's range.
    std::int32_t shotDelay(float distance) const;

    float bowRange = 0.0f;
    std::uint8_t holdGround = 0;
    std::uint8_t needsSight = 0;
};

// Creature type 34: keeps away from its target until its attack limit, then turns to watch it.
class TimidCombatant : public ArcherCombatant {
public:
    // The height tolerance its controller gets at every reset.
    static constexpr float HeightTolerance = 32.0f;

    using ArcherCombatant::ArcherCombatant;
    void resetCombatState() override;
    bool resetsOnLoad() const override { return true; }
    void fightStep() override;
};
