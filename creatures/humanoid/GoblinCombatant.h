#pragma once
// The goblin: a skittish skirmisher run by one state machine of ten states. It idles, fidgets,
// wanders and crouches until its target comes within its range and sight, then charges, circles
// (backing off and strafing), jabs with its weapon and leaps back. A new state is chosen only when
// its animation, its move and its wait are all done; waits run on the system tick count.

#include "npc/HumanoidCombatant.h"

#include <cstdint>

class GoblinCombatant : public HumanoidCombatant {
public:
    enum State : std::int32_t {
        Idle = 0,
        Wander = 1,
        Crouch = 2,
        Notice = 3,
        Charge = 4,
        Circle = 5,
        Attack = 6,
        LeapBack = 7,
        ReturnToIdle = 8,
        Dead = 9,
    };
    static constexpr std::int32_t saveVersion = 1;
    static constexpr int JabAnimation = 205;
    static constexpr int LeapAnimation = 208;
    static constexpr int NoStrikeMarker = 999;
    static constexpr int JabStrikeKind = 21;
    static constexpr float DefaultRange = 640.0f;
    static constexpr float StrikeDistance = 70.0f;
    static constexpr float CircleDistance = 256.0f;

    // The system tick count in ms; the platform's when null.
    static inline std::uint32_t (*tickCount)() = nullptr;

    explicit GoblinCombatant(int npc);

    void die() override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void resetAttacks(bool count) override;
    // value1 the travel type, value2 the movement that ended, extra whether it finished.
    void onMoveDone(int value1, int value2, int extra) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return state; }

    virtual std::int32_t decideNextState();
    // Starts the state: its animation, move or wait.
    virtual void enterState(std::int32_t entered);

    std::uint8_t animationDone = 1;
    std::uint8_t moveDone = 1;
    std::uint8_t waitDone = 1;
    std::int32_t previousState = Idle;
    std::int32_t state = Idle;
    std::int32_t nextState = Idle;
    std::uint8_t crouchFlag = 0;
    std::int32_t strafeLeft = 1;
    std::int32_t moveResult = 0;
    std::int32_t moveFinished = 0;
    std::int32_t waitTime = 0;
    std::uint32_t waitStart = 0;
    std::int32_t strafes = 0;
    std::int32_t backOffs = 0;
    std::int32_t jabs = 0;
    std::int32_t crouches = 0;
    float range = DefaultRange;

private:
    void setGoblinIdle(std::int32_t animation);
    void waitFor(int shortest, int longest);
    void playLocked(int animation, bool stopController);
    void rearmDone();
    std::int32_t afterNotice(bool canSee);
};
