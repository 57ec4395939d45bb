#pragma once
// Creature type 53: a large creature that carries the body of NPC 15 standing on mesh point 133 of
// its own model, holds that rider still, and fights by sending its moving support command 2 when a
// target is 1000 to 1700 units away. It saves only the Combatant record.

#include "npc/Combatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class Element;

class RiderCarrierCombatant : public Combatant {
public:
    static constexpr int RiderType = 15;
    static constexpr int RiderPoint = 133;
    static constexpr int RiderTries = 16;
    static constexpr std::uint32_t RiderFlags = 0x402;
    static constexpr std::uint32_t StillFlag = 0x4000;
    static constexpr std::uint32_t BusyFlag = 0x10000;
    static constexpr std::uint32_t RemainsFlag = 0x8000;
    static constexpr std::int32_t AttackCommand = 2;
    static constexpr float NearestAttack = 1000.0f;
    static constexpr float FarthestAttack = 1700.0f;
    static constexpr float PursueFrom = 1300.0f;

    explicit RiderCarrierCombatant(int npc);

    void attack() override;
    void die() override;
    void onAttackedBy(Combatant* attacker) override;
    bool shouldPursue(const Combatant* other) const override;
    void resetCombatState() override;
    bool canAct() override { return true; }
    bool readyToAttack() const override;
    void withdraw() override {}
    bool combatStep(std::uint32_t frameStep) override;
    bool isInStrikeSphere(const Sphere& sphere) const override { return isBodyInSphere(sphere); }
    bool isInContactWith(const Combatant&) const override { return false; }
    virtual void markBusy();
    // Sizes the model's combat cylinder (its second pair of cylinder values) from its collision
    // cylinder: twice as tall, as wide; the reach becomes 1.5 x the collision radius.
    void takeCombatCylinder(Element& model);

    // The body item of the character it carries.
    ItemHandle rider;
};
