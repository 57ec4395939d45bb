#pragma once
// The creeper: a rooted plant that menaces, bites what comes within 64 units and spits a gob from
// its SPITTER node at foes up to 400 units away. A gob that lands on growing ground raises a young
// creeper there, once per creeper (its item then carries flag 0x4000).
//
// Saved own fields (between two copies of the base record): i32 version, u8 clip done, u8 wait
// done, i32 previous, current and next action, u32 wait length, u32 wait left, f32 target distance,
// u32 far range, u32 spit range; from version 3 the gob in flight: u8 in flight, u32 gob handle row,
// f32 x3 origin, f32 x3 direction, f32 x3 last point, u32 ms since the spit.

#include "creatures/monsters/MonsterCombatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class CreeperCombatant : public MonsterCombatant {
public:
    enum Action : std::int32_t { Rest = 0, Menace = 1, Attack = 2, Dead = 3 };
    static constexpr std::int32_t recordVersion = 3;
    // Records from this version on keep the gob in flight.
    static constexpr std::int32_t firstVersionWithGob = 3;
    // Base records older than this one have no creeper fields after them.
    static constexpr std::int32_t firstBaseVersionWithOwnFields = 4;
    // What an old record leaves in place of the creeper fields.
    static constexpr std::uint32_t OldRecordFarRange = 500;
    static constexpr std::uint32_t OldRecordSpitRange = 64;
    static constexpr int BiteAnimation = 1064;
    static constexpr int SpitAnimation = 1057;
    static constexpr int HeavyHit = 1066;
    static constexpr int LightHit = 1067;
    static constexpr int DeathAnimation = 1065;
    static constexpr int GobType = 5479;
    static constexpr std::uint32_t SpitRange = 400;
    static constexpr float BiteRange = 64.0f;
    static constexpr std::uint32_t HasSeeded = 0x4000;
    static constexpr std::uint32_t GrowingGround = 0x100;
    // Units per ms.
    static constexpr float GobSpeed = 0.5f;
    static constexpr int BiteStrikeKind = 14;

    explicit CreeperCombatant(int npc);

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void updateIdle() override;
    bool endsIdle() override { return false; }
    std::int32_t loggedState() const override { return action; }

    virtual std::int32_t decide();
    virtual void actRest();
    virtual void actMenace();
    void spitGob();
    // One step of the flying gob.
    void moveGob();

    std::uint8_t animDone = 1;
    std::uint8_t waitDone = 1;
    std::int32_t previousAction = Rest;
    std::int32_t action = Rest;
    std::int32_t nextAction = Rest;
    std::uint32_t waitLength = 0;
    std::uint32_t waitStart = 0;
    float targetDistance = 0.0f;
    std::uint32_t farRange = 0;
    std::uint32_t spitRange = SpitRange;
    ItemHandle spit;
    std::uint8_t spitInFlight = 0;
    Vector3 spitOrigin;
    Vector3 spitLastPoint;
    Vector3 spitDirection;
    std::uint32_t spitTime = 0;

private:
    void runAction(std::int32_t chosen);
    void gobLanded(const MonsterSweep& met);
};
