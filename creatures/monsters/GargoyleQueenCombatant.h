#pragma once
// The gargoyle queen fights from her seat: she roars, throws stones she conjures into her hand,
// casts the heavy stone at her foe and slams the ground so that the camera shakes and the foe
// reels. A new action starts once the last clip ended and no cast wait runs.
//
// Saved own fields (before the base record): i32 version, i32 action; from version 2 the stone in
// flight: u8 in flight, u32 stone handle row, u32 target handle row, f32 x3 release point, f32 x3
// direction, f32 x3 last point, f32 x3 aim point, f32 throw length, u32 ms since the release; from
// version 3 the action under way: u8 clip done, u8 wait done, u32 wait length, u32 wait left,
// i32 next action, i32 previous action, u8 stone in the hand.

#include "creatures/monsters/MonsterCombatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class GargoyleQueenCombatant : public MonsterCombatant {
public:
    enum Action : std::int32_t { None = 0, Roar = 1, Throw = 2, Boulder = 3, Slam = 4, Dead = 6 };
    static constexpr std::int32_t recordVersion = 3;
    // Records from this version on keep the stone in flight.
    static constexpr std::int32_t firstVersionWithStone = 2;
    // Records from this version on keep the clip and wait under way and the stone in the hand.
    static constexpr std::int32_t firstVersionWithActionUnderWay = 3;
    static constexpr int RoarAnimation = 895;
    static constexpr int ThrowAnimation = 896;
    static constexpr int SlamAnimation = 868;
    static constexpr int HurtAnimation = 893;
    static constexpr int DeathAnimation = 892;
    static constexpr int TakeStoneMarker = 1;
    static constexpr int StoneType = 5452;
    static constexpr int RubbleType = 5463;
    static constexpr int HandNode = 374;
    static constexpr int BoulderSpell = 47;
    static constexpr std::uint32_t BoulderWait = 3000;
    // Units per ms.
    static constexpr float StoneSpeed = 0.65f;

    explicit GargoyleQueenCombatant(int npc);

    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return action; }

    // The next action by the chain of draws (Dead stays Dead).
    std::int32_t decide();
    void run(std::int32_t chosen);
    void takeStone();
    void releaseStone();
    // One step of the flying stone: on, or its impact, or the end of a flight that went too far.
    void moveStone();

    std::int32_t action = None;
    std::int32_t nextAction = None;
    std::int32_t previousAction = None;
    std::uint8_t animDone = 1;
    std::uint8_t waitDone = 1;
    std::uint32_t waitStart = 0;
    std::uint32_t waitLength = 0;
    ItemHandle stoneSource;
    ItemHandle stone;
    ItemHandle rubble;
    std::uint32_t handStoneInstance = 0;
    Vector3 releasePoint;
    Vector3 aimPoint;
    Vector3 flightDirection;
    Vector3 stoneLastPoint;
    Vector3 stoneNextPoint;
    std::uint32_t releaseTime = 0;
    float flightLength = 0.0f;
    std::uint8_t stoneInFlight = 0;
    ItemHandle throwTarget;

private:
    void impact(bool targetBlocked);
    // After a load: the clip of the loaded action locked again on the body's animation controller
    // as play locks it; false when the controller did not bring it back.
    bool relocksLoadedClip();
    // How far a stone may fly before it is taken away: the sight range, at least the throw's length.
    float flightLimit() const;
};
