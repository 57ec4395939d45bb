#pragma once
// The wolf family: one eight-state machine on the plain combatant. A wolf idles near its home,
// notices a target within its notice range, runs at it and bites, backs off and snarls when its
// attacks run out, rests, howls at the edge of its territory and walks home when drawn too far.
// Hurt from afar, it widens its notice range for 20 s. The fireball and freeze wolves cast from a
// distance; the tame wolf is calm until hurt. A new state is chosen only when the animation, the
// move and the wait it waits for are all done.

#include "core/Vector3.h"
#include "npc/Combatant.h"
#include "world/ItemHandle.h"

#include <cstdint>

class WolfCombatant : public Combatant {
public:
    enum State : std::int32_t {
        Idle = 0,
        Notice = 1,
        Threaten = 2,
        Chase = 3,
        Attack = 4,
        TerritoryEdge = 5,
        GoHome = 6,
        Dead = 7,
    };
    static constexpr std::int32_t saveVersion = 3;
    static constexpr std::int32_t DefaultNoticeRange = 448;
    static constexpr std::int32_t BiteAnimation = 773;
    static constexpr std::int32_t HowlAnimation = 781;
    static constexpr std::int32_t SnarlAnimation = 819;
    static constexpr float HomeArrive = 192.0f;
    static constexpr std::int32_t WideningMs = 20000;
    static constexpr std::int32_t RestMs = 5000;
    static constexpr std::uint32_t MissingClipMs = 1000;

    explicit WolfCombatant(int npc);

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void resetAttacks(bool count) override;
    // value1 the travel type, value2 the movement that ended, extra whether it was blocked.
    void onMoveDone(int value1, int value2, int extra) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void updateIdle() override;
    bool endsIdle() override { return engaged == 1; }
    std::int32_t loggedState() const override { return currentState; }

    // The next state from currentState; also writes targetInRange and nearHome.
    virtual std::int32_t chooseState();
    virtual void chase();
    virtual void actIdle();
    virtual void noticeTarget();
    virtual void playIdleA();
    virtual void goHome();
    virtual void threaten();
    virtual void playIdleB();
    virtual void playIdleC();
    virtual void playDeath();
    // The turn clip for facing the point (949, 950, 951, 953), or -1 when it is nearly ahead.
    virtual std::int32_t turnAnimationFor(const Vector3& point);

    std::uint8_t animationDone = 1;
    std::uint8_t moveDone = 1;
    std::uint8_t waitDone = 1;
    std::int32_t previousState = Idle;
    std::int32_t currentState = Idle;
    std::int32_t nextState = Idle;
    std::uint8_t targetInRange = 0;
    std::uint8_t nearHome = 0;
    Vector3 facePoint;
    std::int32_t attackAnimation = BiteAnimation;
    std::int32_t attackNumber = 6;
    std::uint32_t waitDuration = 0;
    std::uint32_t waitStart = 0;
    std::uint32_t restDeadline = 0;
    std::int32_t lastMoveKind = 0;
    std::int32_t lastMoveBlocked = 0;
    std::uint8_t backedOff = 0;
    Vector3 homePosition;
    std::int32_t attackRange = 5;
    std::int32_t homeRange = 1600;
    std::int32_t noticeRange = DefaultNoticeRange;
    std::int32_t savedNoticeRange = 0;
    std::int32_t noticeWideningLeft = 0;
    // The wolf's last walk reached its goal (set as the walk ends, taken by the next choice; not
    // saved). A chase walk reaches its target when the wolf touches it.
    std::uint8_t walkReached = 0;

protected:
    // The plain wolf's step and its parts, shared with the variants.
    bool wolfStep(std::uint32_t frameStep, bool widening);
    void tickWidening(std::uint32_t frameStep);
    // Step 4: the rest after the attack limit; true while it runs.
    void tickRest();
    // Chooses and carries out the next state once every done flag is set (and clears a blocked
    // move the choice has seen); true when it chose.
    bool chooseWhenReady();
    virtual void actOn(std::int32_t state);
    void waitCheck();
    void waitFor(std::uint32_t ms);
    // Plays the clip (both body channels locked unless the tame wolf's loose form); remembers whether
    // it started.
    bool playWolfClip(std::int32_t animation, int blendMs = 150, bool locked = true);
    // Waits for the clip just played. A clip that could not start never ends: a pause of a clip's
    // usual length stands in for it.
    void awaitClip();
    bool clipStarted = false;
    // Faces the target when it is not within tolerance; true when it already faced it.
    bool faceTarget(float tolerance);
    bool turning() const;
    // The bite: a clip and a wait, a backing-off step, or a short wait.
    void bite();
    void wolfReaction(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed);
    bool readWolfRecord(std::FILE* stream);
    bool writeWolfRecord(std::FILE* stream) const;
    void wolfReset();
    float edgeDistance() const;
};

class FireballWolfCombatant : public WolfCombatant {
public:
    static constexpr std::int32_t CastAnimation = 955;
    static constexpr std::int32_t FireballSpell = 15;
    static constexpr std::uint32_t CastOnceFlag = 0x4000;

    explicit FireballWolfCombatant(int npc);

    void attack() override;
    void die() override;
    void onAnimContact(int animation, int marker) override;
    void onCastDone(int status, int value) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void updateIdle() override;

    virtual void leaveRemains();

    // The number the registry gives the node "SPELL" (refreshed at each reset).
    static inline std::int32_t spellNumberSPELL = 0;
    static void refreshSpellNumber();

    std::int32_t glowEffect = 0;
    std::uint32_t glowEndTime = 0;
    std::uint8_t castOnce = 0;

private:
    void stopGlow();
};

class TameWolfCombatant : public WolfCombatant {
public:
    static constexpr std::int32_t saveVersion = 1;
    enum Mode : std::int32_t { Calm = 2, Roused = 3 };

    explicit TameWolfCombatant(int npc);

    void attack() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onUsed() override;
    void onAnimContact(int animation, int marker) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void chase() override;
    void actIdle() override;
    void noticeTarget() override;
    void playIdleA() override;
    std::int32_t turnAnimationFor(const Vector3& point) override;

    virtual void playIdleD();
    virtual void seekItem();
    virtual bool findNearbyItem();

    std::int32_t mode = Calm;
    ItemHandle lastFoundItem;
    Vector3 foundItemPosition;

protected:
    void actOn(std::int32_t state) override;
};

class FreezeWolfCombatant : public WolfCombatant {
public:
    static constexpr std::int32_t saveVersion = 2;
    static constexpr std::int32_t CooldownMs = 200000;
    static constexpr std::int32_t FreezeSpell = 20;
    static constexpr std::int32_t MarkerType = 1782;

    explicit FreezeWolfCombatant(int npc);

    void attack() override;
    void onCastDone(int status, int value) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;

    std::int32_t cooldownLeft = 0;
    std::uint32_t cooldownStart = 0;
    std::uint8_t spellReady = 1;
};
