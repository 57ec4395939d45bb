#pragma once
// The behaviour shared by every swimming creature: it roams around its home with heading changes,
// keeping within its depth band, breaches (rises to the surface for a leap) or dives, makes attack
// runs with a strike at the attack clip's marker, reverses after collisions, and dies in place.
// The record appends the swim state and its timers to the plain combatant's.

#include "creatures/RoamingCombatant.h"

#include <cstdint>

class SwimmingMovementController;

class SwimmingCombatant : public RoamingCombatant {
public:
    enum SwimState : std::int32_t { Swim = 0, Breach = 1, AttackRun = 2, GroundWander = 3, Dead = 4, Dive = 8 };
    enum SwimFlag : std::uint32_t {
        StrikePending = 0x1, HomePending = 0x2, Collided = 0x4, Recovering = 0x8, SpecialAnimation = 0x10,
        Homing = 0x20, SubclassFlag = 0x40, SubclassFlagBefore = 0x80
    };
    enum SwimOption : std::int32_t { StrikesOnCollision = 1, LeavesRemains = 2, LeavesPool = 4 };
    static constexpr int BreachLeap = 357;
    // The plain record's first version followed by the swim fields.
    static constexpr std::int32_t firstBaseVersionWithSwimFields = 6;

    explicit SwimmingCombatant(int npc);

    // The attack run (state 2).
    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onMoveCollision(int value1, int value2) override;
    bool combatStep(std::uint32_t frameStep) override;
    // The plain record, then the swim state and its timers.
    bool save(std::FILE* stream = nullptr) const override;
    // A record older than the swim fields holds none: the swimmer starts again from Swim.
    bool load(std::FILE* stream = nullptr) override;
    std::int32_t loggedState() const override { return swimState; }

    virtual void initHome();
    virtual void swimAround();
    virtual void breach();
    virtual void dive();
    virtual void pickHeading(bool reverse);
    virtual void wanderOnGround();
    // The step of a family's own state; the swimming base has none.
    virtual void extraStateStep() {}
    virtual void crash();
    virtual void collapse();
    virtual int chooseNextState();
    virtual void setSwimState(int state);

    SwimmingMovementController* swimmer() const;

    std::int32_t swimState = Swim;
    std::int32_t swimOptions = 0;
    std::uint32_t swimFlags = HomePending;
    float viewDistance = 400.0f;
    std::int32_t afterBreachIdle = -1;

protected:
    // Where the swimmer stands against its depth band; none over ground at height 0 or below.
    struct Depth {
        bool known = false;
        bool low = false;     // at the bottom clearance or the greatest depth
        bool high = false;    // at the surface clearance
        bool headingDown = false;
    };
    Depth depth() const;
    // A collision's strike or reversal, the wait for the reversal's turn, and the subclass flag
    // copied for the next step; true when the step ends there.
    bool reverseAfterCollision();
    // The current state's step; states of the subclasses go to extraStateStep.
    void runState();
    // Pitches back into the band (with an absolute heading) when leaving it.
    void keepDepth();
    void turnAtRandom();
    // A target is chosen and its body lies within the distance.
    bool targetWithin(float distance) const;
    // After a load: whether the body's animation controller, read back before the combat block,
    // still plays one of the swimmer's special clips (a leap, an attack, a hurt); that clip is
    // then the clip of the moment again, and its end reaches the swimmer as before the save.
    virtual bool resumeSpecialClip();
    // Whether the loaded animation controller plays the clip; it becomes the clip of the moment.
    bool resumesLoadedClip(int animation);
};
