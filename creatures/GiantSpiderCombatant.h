#pragma once
// The giant spider family on the plain combatant. A giant spider creeps about its home, freezes
// when an enemy in its notice range moves, shoots a web that pins an enemy within its web range,
// runs in and bites within its attack range, turns away from walls and goes home beyond its leash.
// The phase spider shoots no webs and jumps aside or at its enemy, leaving afterimages; the small
// spider only bites what comes near. Timers are system tick counts. The spider nearest an enemy
// shows its state on a monochrome debug page.
//
// Saved layer, after the combatant record from base version 9 on (a record of an older base version
// ends with the base record): int32 version 2, int32 the NPC its web holds (-1 none), uint32
// milliseconds since the web caught it, uint32 the holding web's handle row (0 none); from version
// 2 on the spider's own state: int32 state, uint32 flags, float[3] its home, uint32 ms left to the next decision and
// to the next action (0 at once), float[3] where the enemy was last seen, float the enemy's
// distance, int32 the last clip, int16 the counted clips playing, uint32 the flying web's handle
// row (0 none), uint32 ms since it flew, float[3] its start, float[3] its aim, float its flight's
// length, float[3] its direction. A record of version 1 leaves the spider to start afresh.

#include "core/MonoScreen.h"
#include "core/Vector3.h"
#include "creatures/BeastSupport.h"
#include "npc/Combatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class SpiderMovementController;

class GiantSpiderCombatant : public Combatant {
public:
    enum State : std::int32_t { Wander = 0, Hang, ShootWeb, Attack, GoHome, Phase, Die, StateCount };
    enum Flag : std::uint32_t {
        NeedsReset = 0x1,
        DeliverAttack = 0x2,
        HitWall = 0x4,
        TurnInPlace = 0x8,
        TurnDir = 0x10,
        EnemyIsInNoticeRng = 0x20,
        EnemyWasInNoticeRng = 0x40,
        EnemyEnteredNoticeRng = 0x80,
        EnemyIsInWebRng = 0x100,
        EnemyWasInWebRng = 0x200,
        EnemyEnteredWebRng = 0x400,
        EnemyIsInAttackRng = 0x800,
        EnemyWasInAttackRng = 0x1000,
        EnemyEnteredAttackRng = 0x2000,
        EnemyMoved = 0x4000,
        EnemyApproaching = 0x8000,
        Frozen = 0x10000,
        ShootWebNow = 0x20000,
        EnemyIsFrozen = 0x40000,
        HaltPathFind = 0x80000,
    };
    static constexpr int FlyingWebType = 3620;
    static constexpr int HoldingWebType = 3625;
    static constexpr int WebAnimation = 928;
    static constexpr int LeashAnimation = 917;
    static constexpr float WebSpeed = 0.7f; // units per ms
    static constexpr float BiteDistance = 50.0f;
    static constexpr std::int32_t firstBaseVersionWithHold = 9;
    static constexpr std::int32_t holdRecordVersion = 2;

    explicit GiantSpiderCombatant(int npc);
    ~GiantSpiderCombatant() override;

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onMoveCollision(int value1, int value2) override;
    bool shouldPursue(const Combatant* target) const override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return state; }
    bool save(std::FILE* stream) const override;
    // A hold the record names goes on for the rest of its time: the prey is frozen again.
    bool load(std::FILE* stream) override;

    // The class's settings, its home (where it stands now) and the gait it starts in.
    virtual void resetSpider();
    // The class's settings alone (remains, bite), which a loaded spider takes in the gait its
    // controller kept.
    virtual void takeClassSettings();
    virtual std::int32_t chooseState();
    virtual void setState(std::int32_t next);
    virtual void wanderState();
    virtual void shootWebState();
    virtual bool shootWeb();
    virtual void flyWeb();
    virtual void holdWeb();
    // The web lets its prey go (nothing when it holds none); logged: a line says so.
    void releasePrey(bool logged);
    virtual void goHome();
    // Phasing out of sight; the giant spider cannot.
    virtual void phase() {}
    virtual void turnRandomly();
    virtual void perceive();
    // startMs: where in the clip it starts, ms.
    virtual bool playAnimation(int animation, int blendMs, int startMs, float speed, int idleAnimation);

    bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
    void raise(std::uint32_t flag) { flags |= flag; }
    void drop(std::uint32_t flag) { flags &= ~flag; }

    // The page the shown spider writes; the spider shown (null: none).
    static MonoScreen& debugPage();
    static const GiantSpiderCombatant* shownSpider() { return shown_; }
    static const char* stateName(std::int32_t state);
    void drawDebugPage() const;

    std::int32_t state = Wander;
    Vector3 homePosition;
    float homeLeash = 0.0f;
    Vector3 lastEnemyPosition;
    float enemyDistance = 9999.0f;
    float noticeRange = 0.0f;
    float webRange = 0.0f;
    float attackRange = 0.0f;
    std::int32_t lastAnimation = -1;
    std::int16_t pendingAnimations = 0;
    std::uint32_t flags = NeedsReset;
    std::uint32_t nextDecisionTime = 0;
    std::uint32_t actionTime = 0;
    std::uint32_t webLaunchTime = 0;
    std::uint32_t webHoldStart = 0;
    ItemHandle webProjectile;
    Vector3 webStart;
    Vector3 webAim;
    float webFlightLength = 0.0f;
    Vector3 webDirection;
    ItemHandle web;
    // The NPC the web holds frozen, -1 none.
    std::int32_t webPrey = -1;
    QOMovementCon* controllerCopy = nullptr;
    ItemHandle targetItem;
    std::int32_t attackNumber = 12;

protected:
    // Counted animations: a bite, a hit, the web shot or the leash warning.
    bool playCounted(int animation, int blendMs, int startMs, float speed);
    // Starts the clip on the body (beast::play).
    virtual bool playClip(const beast::Clip& clip);
    SpiderMovementController* spiderController() const;
    Vector3 controllerPosition() const;
    float scaleOf() const;
    void refreshShown();
    // The spider's own body swept from webStart to webAim meets nothing but the prey (a body with
    // no collision object meets nothing).
    bool webPathClear(const Item& prey) const;
    bool exhausted() const { return attacksExhausted(); }
    void renewDecision();
    void hitReaction(int hitDirection);
    Combatant* targetCombatant() const;
    void setRanges(float notice, float web, float attack, float leash);

private:
    // The spider's own state after the hold record (its version 2 on).
    bool loadState(std::FILE* stream);

    static inline const GiantSpiderCombatant* shown_ = nullptr;
};

class PhaseSpiderCombatant : public GiantSpiderCombatant {
public:
    static constexpr int AfterimageType = 3828;

    explicit PhaseSpiderCombatant(int npc);
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    std::int32_t chooseState() override;
    void phase() override;
    void takeClassSettings() override;

    // The goal and heading of a jump from p with the enemy at e, d (edge distance) away; aside
    // chooses the quarter turn's side when close.
    static void jumpGoal(const Vector3& p, const Vector3& e, float d, bool left, Vector3& goal, float& heading);
};

class SmallSpiderCombatant : public GiantSpiderCombatant {
public:
    explicit SmallSpiderCombatant(int npc);
    void resetSpider() override;
    void takeClassSettings() override;
    std::int32_t chooseState() override;
    void setState(std::int32_t next) override;
};
