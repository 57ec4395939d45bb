#pragma once
// The magic dart (creature type 55): a flying missile that lives as an NPC. It hovers until a
// target comes within its notice range, circles it humming (turning faster the nearer it is),
// dives straight at it through everything once the target moves ahead of it in clear view, and
// strikes once and dies on contact, its body going with it. A dive that ends short sends it back
// to circling. It saves only the Combatant record: a game loaded in a dive finds the dive on its
// controller's record and dives on.
//
// Times are milliseconds of the system tick count (RoamingCombatant::now).

#include "core/Vector3.h"
#include "npc/Combatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class MagicDartMovementController;

class CreatureCombatant55 : public Combatant {
public:
    enum DartState : std::int32_t { Hover = 0, Circle = 1, Dive = 2, Dead = 3 };
    static constexpr float MinTurnRate = 0.5235988f;  // radians a second at the notice range
    static constexpr float MaxTurnRate = 12.566371f;  // at the target
    static constexpr int TrailType = 5526;
    static constexpr int StrikeKind = 16;
    static constexpr float DiveSpeed = 1200.0f;
    static constexpr float BobSpeed = 100.0f;

    explicit CreatureCombatant55(int npc);
    ~CreatureCombatant55() override;

    void die() override;
    // The plain record; a dive the saved game was in goes on.
    bool load(std::FILE* stream = nullptr) override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return state; }

    virtual void setState(std::int32_t next);
    // A hovering dart keeps still.
    virtual void hover() {}
    virtual void circle();
    virtual void dive();
    virtual void bob();
    // Whether a dive may start now (see the class comment); sweeps the line at most every 200 ms.
    virtual bool canDive();
    // The dart's body swept from where it is to aimPoint meets nothing, or the target's body first.
    virtual bool lineToTargetClear();

    // The circling turn rate at a horizontal distance from the target: linear from MinTurnRate at
    // the notice range to MaxTurnRate at the target, clamped; the full rate without a notice range.
    static float turnRateAt(float distance, float noticeRange);

    std::int32_t state = Hover;
    ItemHandle targetItem;
    Vector3 aimPoint;
    float targetDistance = 99999.0f;
    float targetReach = 0.0f;
    float noticeRange = 0.0f;
    Vector3 diveGoal;
    float cruiseHeight = 0.0f;
    float bobHeight = 0.0f;
    std::uint32_t diveAllowedTime = 0;
    std::uint32_t nextSightCheckTime = 0;
    std::int32_t trailGroup = 0;

private:
    MagicDartMovementController* dartController() const;
    float contactGap() const { return targetDistance - reach_ - targetReach; }
    void strikeAndDie();
    // The controller collides again and the body is solid again.
    void endPassThrough();
};
