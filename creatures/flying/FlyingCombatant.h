#pragma once
// The behaviour shared by every flying creature: it roams around its home with random heading
// changes while keeping between the floor and a ceiling, flies to a free perch item and rests on
// it, makes attack runs at its target with a strike at the attack clip's marker, reverses sharply
// after a collision, and when it dies falls, lies in a ground pose and fades. The record appends
// the flight state, its timers and the perch held to the plain combatant's.

#include "creatures/RoamingCombatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class FlyingMovementController;

class FlyingCombatant : public RoamingCombatant {
public:
    enum FlightState : std::int32_t { Roam = 0, Perch = 1, AttackRun = 2, Dead = 4, Extra = 5 };
    enum FlightFlag : std::uint32_t {
        StrikePending = 0x1, HomePending = 0x2, Collided = 0x4, Recovering = 0x8, SpecialAnimation = 0x10,
        Falling = 0x20, Homing = 0x40, Landing = 0x80, Landed = 0x100, Perched = 0x200, AvatarNear = 0x800,
        AvatarWasNear = 0x1000, DropWhenDown = 0x2000, BreaksOff = 0x4000
    };
    enum FlightOption : std::int32_t { StrikesOnCollision = 1, HangsBelowPerch = 2, LeavesRemains = 4, LeavesPool = 8 };
    // The plain record's first version followed by the flight fields.
    static constexpr std::int32_t firstBaseVersionWithFlightFields = 6;
    // Item flag of a perch some flyer has reserved.
    static constexpr std::uint32_t PerchReserved = 0x4000;

    explicit FlyingCombatant(int npc);
    ~FlyingCombatant() override;

    // The attack run (state 2).
    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onMoveCollision(int value1, int value2) override;
    bool keepWhenDown() const override { return (flightFlags & DropWhenDown) == 0; }
    // The plain record, then the flight state, its timers and the perch held.
    bool save(std::FILE* stream = nullptr) const override;
    // A flyer saved holding a perch holds it again, and one saved while landing waits
    // for its landing clip's end again. A record older than the flight fields holds none: the
    // flyer roams again and lets go of every perch of the perch type near home that the save left
    // reserved.
    bool load(std::FILE* stream = nullptr) override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return flightState; }

    virtual void initHome();
    virtual void flyAround();
    // A new heading: a sharp turn away when reversing, else a wander with a pull toward home that
    // grows with the distance from it.
    virtual void pickHeading(bool reverse);
    // Reserves a free perch item of the perch type near home; false when none is free.
    virtual bool findPerch();
    virtual void approachPerch();
    // The perched step and the step of a family's own state: the flying base has neither.
    virtual void perchedStep() {}
    virtual void extraStateStep() {}
    virtual void crash();
    virtual void collapse();
    virtual int chooseNextState();
    virtual void setFlightState(int state);
    // An attack run ended; the flying base does nothing.
    virtual void onAttackDone() {}

    FlyingMovementController* flyer() const;
    const ItemHandle& perch() const { return perch_; }

    std::int32_t flightState = Roam;
    std::int32_t flightOptions = 0;
    std::uint32_t flightFlags = HomePending | BreaksOff;
    std::int32_t breakOffCountdown = 10;
    std::int32_t startleState = 0;
    std::int32_t afterTakeOffIdle = -1;
    std::int32_t perchType = -1;
    std::int32_t landingAnimation = -1;
    std::int32_t landingStartFrame = 0;
    std::int32_t perchedAnimation = -1;
    std::int32_t perchedStartFrame = 0;
    float perchedSpeed = 1.0f;
    std::int32_t takeOffAnimation = -1;
    float alertDistance = 0.0f;
    // Perch items looked at in one search.
    int perchCandidates = 10;

protected:
    // The higher of the ground and the water surface under the controller; 0 without either.
    float floorHeight() const;
    // Pitch (and with turn also an absolute heading) away from the floor or the ceiling.
    void keepFloorAndCeiling(bool turn);
    // One more heading change when due: homing on even counts (three times the period), a
    // wander on odd ones.
    void countHeadingChange();
    void releasePerch();
    // Clears the reservation on every perch item of the perch type within the roam radius of the
    // record's home.
    void releasePerchesNearHome();
    // The channels this family's special clips lock (the flying base none: its clips hold the
    // controller's animation override instead).
    virtual std::uint32_t specialClipLocks() const { return 0; }
    // After a load: whether the shown body's animation controller brought the clip back, locked
    // again as this family plays its special clips.
    bool resumesLoadedClip(int animation);
    // Whether the body's animation controller, as loaded, plays the clip.
    bool playsLoadedClip(int animation);
    // Within two cylinder radii of the spot: lands on it (collision off, the landing clip
    // leading to the perched one) and answers true.
    bool landWhenClose(const Vector3& spot);

    ItemHandle perch_;
};
