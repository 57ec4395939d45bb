#pragma once
// The skeleton warrior: a shield-and-sword humanoid that raises its guard at random when attacked,
// can wait buried and climb out of the ground when a target comes, leaves no blood, and at its death
// falls into eleven bones that a SkeletonReform may gather again.

#include "npc/HumanoidCombatant.h"

#include <cstdint>

struct SkeletonBoneWorld;

class SkeletonCombatant : public HumanoidCombatant {
public:
    static constexpr int saveVersion = 1;
    // Action state and pending action: climbing out of the ground.
    static constexpr std::int32_t Rising = 11;
    static constexpr std::uint32_t BuriedFlag = 0x4000;
    static constexpr int ShieldType = 753;
    static constexpr int WeaponType = 1042;

    explicit SkeletonCombatant(int npc);

    void block() override;
    // Falls apart: equipment destroyed, the body into the eleven bones of SkeletonPartTable flying
    // off from where their nodes were; the old body goes with the combatant.
    void die() override;
    void onAttackedBy(Combatant* attacker) override;
    bool controllerBusy() const override;
    void onMoveDone(int value1, int value2, int extra) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void equipDefaultWeapon() override;
    bool isReadyToAttack() override;

    void fightStep() override;
    virtual void startRising();
    // Keeps a non-zero choice; else 0, or 1 or 2, by two draws.
    virtual int chooseAttack(int attack);

    bool isRising() const { return static_cast<std::int32_t>(action) == Rising; }

    // ms left before a raised guard is lowered; 0 when not blocking.
    std::int32_t blockTimer = 0;

private:
    void scatterBone(SkeletonBoneWorld& world, int row, const Vector3& fallback, const Vector3& scale);
};
