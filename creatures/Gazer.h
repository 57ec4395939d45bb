#pragma once
// The gazer (creature type 12): a floating eye whose five eye stalks move on an animation
// controller of their own, slaved to the body's. It picks a stalk at random, waits until that
// stalk's clip brings it to bear (the stalk's contact marker), then fires that eye: the first
// casts a fireball (rarely a ring of fire), the other four send an elemental bolt that bursts on
// the target. Between shots it gazes, bites at close range, floats forward and back, and idles.
//
// Times are milliseconds of the system tick count (RoamingCombatant::now). The record keeps the
// animators' pids and the wait as the time already waited, so a load in a later run of the game
// finds the same wait left; a pid that no longer names a stalk animator of this gazer's body is
// replaced by a fresh animator.

#include "core/RegistryName.h"
#include "npc/Combatant.h"

#include <array>
#include <cstdint>

class PoofEmitter;
class Process;
class QOAnimCon;

class GazerCombatant : public Combatant {
public:
    enum Action : std::int32_t { Idle = 0, Gaze = 1, Bite = 2, Advance = 3, Retreat = 4, Aim = 5, Fire = 6, Dead = 7 };
    static constexpr int sectionCount = 11;
    static constexpr int stalkSections = 10;
    static constexpr RegistryName sectionNames[sectionCount] = {"SECT_1A", "SECT_2A", "SECT_3A", "SECT_4A",
                                                                "SECT_5A", "SECT_1",  "SECT_2",  "SECT_3",
                                                                "SECT_4",  "SECT_5",  "SECT_7"};
    static constexpr int StalkAnimation = 1015;
    static constexpr int CentreFlash = 1022;
    static constexpr int IdleFlourish = 1021;
    static constexpr int GazeAnimation = 1023;
    static constexpr int BoltEffect = 1004;
    static constexpr int GlowEffect = 1007;
    static constexpr int Fireball = 15;
    static constexpr int RingOfFire = 27;
    static constexpr int CastAnimation = 1063;
    static constexpr int BiteStrike = 15;
    static constexpr std::uint32_t FireWaitMs = 1000;
    // The stalks' play-state flags: loop markers honoured, contact markers delivered, sounds played.
    static constexpr std::uint32_t StalkMarkerFlags = 13;

    struct Eye {
        int glowSection; // index into sectionNames
        int element;     // bolt element code, 0 for the cast
        std::uint32_t damageTypes;
    };
    static constexpr std::array<Eye, 5> eyes = {{{3, 0, 0}, {4, 1, 544}, {0, 4, 640}, {1, 2, 528}, {2, 3, 576}}};

    explicit GazerCombatant(int npc);
    ~GazerCombatant() override;

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void resetAttacks(bool count) override;
    void onMoveDone(int value1, int value2, int extra) override;
    void onEffectDone(int status, int value) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return action; }
    void updateIdle() override;
    bool endsIdle() override { return false; }

    virtual void actIdle();
    virtual void actGaze();
    virtual void actAdvance();
    virtual void actRetreat();
    virtual void actAim();
    void actFire();

    // The next action from the current one, the target's distance d and whether it is seen; an
    // unknown action keeps nextAction.
    std::int32_t decide(bool sees, float d);
    // Starts a wait of ms.
    void startWait(std::uint32_t ms);

    QOAnimCon* stalkAnimator = nullptr;
    QOAnimCon* centreEyeAnimator = nullptr;
    std::uint32_t farRange = 0, midRange = 0, closeRange = 64, fireBandOuter = 0, fireBandInner = 0;
    std::int32_t eyeCount = 5;
    std::int32_t action = Idle, nextAction = Idle, previousAction = Idle;
    std::uint8_t moveDone = 1, animDone = 1, waitDone = 1, castDone = 1, eyeReady = 0;
    std::uint32_t waitStart = 0, waitLength = 0;
    std::array<std::int32_t, sectionCount> sectionNodes{};
    std::uint8_t eyeChosen = 0;
    std::int32_t chosenEye = 0;
    std::int32_t spellNode = 0;
    Process* castSpellProcess = nullptr;
    PoofEmitter* glowEmitter = nullptr;
    std::int32_t glowEffectId = 0;
    PoofEmitter* boltEmitter = nullptr;
    std::int32_t boltEye = 0;

private:
    bool playBody(int animation);
    void makeAnimators();
    // A new animator slaved to the body's, attached to its model and driving only the nodes.
    QOAnimCon* makeAnimator(const std::int32_t* nodes, int count);
    static void endAnimator(QOAnimCon*& animator);
    // The process of a saved pid when it is an animator of this gazer's body; else null.
    QOAnimCon* savedAnimator(std::int32_t pid) const;
    void changeStalkFlags(std::uint32_t clear, std::uint32_t set);
};
