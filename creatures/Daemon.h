#pragma once
// The daemon: a guardian that is unseen at its post until an intruder comes near, appears to fight
// one that comes closer, raises up to two undead servants, stays invulnerable for 8 s after
// appearing and while a servant lives, and vanishes back to its post when lured past its leash. A
// conjured daemon (item flag 0x8000) fights from the start and ignores post and leash. Its record
// follows the Combatant record (from the combatant's version 8): state, tactic, flags, timers as
// time left, servants, and from its own version 2 the post; without a post in the record it is
// taken from the body's home before it is first used. A record from before it starts again at its
// post, materialising on where the save left its opacity.
//
// Times are milliseconds of the system tick count (RoamingCombatant::now).

#include "core/Vector3.h"
#include "npc/Combatant.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>

class DaemonMovementController;

class DaemonCombatant : public Combatant {
public:
    enum State : std::int32_t { Dormant = 0, Watching = 1, Fighting = 2, Returning = 3, Dead = 4 };
    enum Tactic : std::int32_t { Raise = 0, Threaten = 1, Taunt = 2, Circle = 3, Close = 4 };
    enum Flag : std::uint32_t {
        ReAnchor = 0x1, StrikeDue = 0x2, Materialised = 0x4, Materialising = 0x8, Appearing = 0x10,
        Raising = 0x20, CircleBlocked = 0x40, StopPursuit = 0x80, InWatch = 0x100, WasInWatch = 0x200,
        EnteredWatch = 0x400, InFight = 0x800, WasInFight = 0x1000, EnteredFight = 0x2000, InSight = 0x4000
    };
    static constexpr std::uint32_t ConjuredItemFlag = 0x8000;
    static constexpr int RaiseSpell = 21;
    static constexpr int RaiseAnimation = 805;
    static constexpr int MarkerType = 1782;
    static constexpr int Servant = 47;
    static constexpr int RareServant = 293;
    static constexpr int CloseAttack = 1070;
    static constexpr int BlowMarker = 99;
    static constexpr int LeashAnimation = 260;
    static constexpr int DeathAnimation = 603;
    static constexpr int AppearanceEffect = 1006;
    static constexpr int StrikeKind = 20;
    static constexpr int servantSlots = 2;

    explicit DaemonCombatant(int npc);
    ~DaemonCombatant() override;

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onMoveCollision(int value1, int value2) override;
    bool shouldPursue(const Combatant* target) const override;
    static constexpr std::int32_t firstBaseVersionWithOwnFields = 8;
    static constexpr std::int32_t ownSaveVersion = 2;
    bool save(std::FILE* stream = nullptr) const override;
    // An older record (the plain one): a body the save left drawn by its opacity materialises again.
    bool load(std::FILE* stream = nullptr) override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return state; }

    virtual void resetAnchor();
    virtual int rangeBand() const;
    virtual void setState(std::int32_t next);
    virtual void chooseTactic();
    virtual void stepDormant();
    virtual void stepWatching();
    virtual void stepReturning();
    virtual void stepMaterialise(std::uint32_t frameStep);
    virtual void countServants();
    virtual void tacticRaise();
    virtual void tacticThreaten();
    virtual void tacticTaunt();
    virtual void tacticCircle();
    virtual void tacticClose();
    virtual void updatePerception();
    // Plays the clip with the contact (13) and end (15) callbacks when the body is shown with an
    // animation controller; idle (not -1) also becomes the controller's idle clip.
    virtual bool playAnimation(int animation, int blendMs, int startFrame, float speed, int idle);

    bool conjured() const;
    bool has(std::uint32_t bits) const { return (flags & bits) != 0; }

    std::int32_t state = Dormant;
    std::int32_t tactic = Threaten;
    Vector3 post;
    float leashDistance = 0.0f;
    Vector3 targetPosition;
    float targetDistance = 99999.0f;
    float watchRange = 0.0f;
    float fightRange = 0.0f;
    std::int32_t lastAnimation = -1;
    std::int16_t pendingAnimations = 0;
    std::int32_t circleRight = 0;
    std::uint32_t circleSwitchTime = 0;
    std::int32_t circleBlockedCount = 0;
    std::uint32_t flags = ReAnchor;
    std::uint32_t nextDecisionTime = 0;
    std::uint32_t appearHoldUntil = 0;
    std::uint32_t raiseHoldUntil = 0;
    std::uint32_t nextRaiseTime = 0;
    std::uint32_t guardUntil = 0;
    std::int32_t perceptionCountdown = 10;
    ItemHandle targetItem;
    std::array<ItemHandle, servantSlots> servants;
    std::int32_t liveServants = 0;
    std::int32_t freeServantSlot = 0;
    std::int32_t lostServants = 0;
    std::array<std::int32_t, servantSlots> servantHitPoints{};
    std::array<std::int32_t, servantSlots> previousServantHitPoints{};
    ItemHandle raiseMarker;

private:
    DaemonMovementController* daemonController() const;
    // Takes the post from the body's home when the daemon has none yet (made or loaded).
    void anchorPost();
    void setInvulnerable(bool on);
    // Plays the clip as a counted override (blend 150, frame 0, speed 1).
    void playOverride(int animation);
    void fightingStep();
};
