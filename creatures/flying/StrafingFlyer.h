#pragma once
// What the dragon and the slasher share: a state table re-decided every free step, circling with a
// swoop past the avatar every second step while facing it through the strafing controller, and
// watching the avatar.

#include "creatures/flying/FlyingCombatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class DragonMovementController;

class StrafingFlyer : public FlyingCombatant {
public:
    static constexpr std::int32_t Circle = 6;
    // Item flag of the creature's own item: it attacks whenever the avatar is near.
    static constexpr std::uint32_t AlwaysHostileFlag = 0x4000;

    explicit StrafingFlyer(int npc);

    // Every second step (unless always hostile) a swoop; a circling deadline 1 to 2 s ahead.
    virtual void circle();
    // Toward a swoop point while facing the avatar.
    void swoop() override;
    // Faces the avatar, or reacts once it does (within 20 degrees).
    virtual void watchAvatar();

    DragonMovementController* strafer() const;

    ItemHandle ownItem;
    Vector3 swoopPoint;
    std::uint32_t circlingDeadline = 0;
    std::uint8_t alwaysHostile = 0;
    std::uint8_t decided = 1;
    std::int32_t previousState = 0;
    std::uint8_t circlingParity = 0;

protected:
    // What the creature does once it faces the avatar.
    virtual void onFacingAvatar();
    // When decideAction fails for an always-hostile creature: targets cleared, disengaged.
    virtual void standDown();
    // The shared head of the combat step: standing down, stun and busy waits, the fall's end and
    // the avatar's nearness. False when the step ends there.
    bool readyToDecide(std::uint32_t frameStep);
    // The body has come down after a death in the air.
    virtual void landedDead() { Combatant::die(); }
    // Keeps the avatar flags: near within the alert distance, and the same a step before.
    void refreshNearness();
    // Chooses the next state (the deadline cleared, so the choice comes again next step) and acts.
    void decide();
    // A state's action: roaming for a second, the attack, circling; the rest do nothing here.
    virtual void act(int state);
};
