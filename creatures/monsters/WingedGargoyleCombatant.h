#pragma once
// The winged gargoyle flies whenever it fights: it hovers, flies at its foe, backs off and
// breathes a fire bolt from a distance. Resting on the ground (when its item carries flag 0x4000)
// it stands with folded wings, held by a second animation controller that drives only the wing
// nodes.

#include "creatures/monsters/MonsterCombatant.h"

#include <array>
#include <cstdint>

class PoofEmitter;
class QOAnimCon;

class WingedGargoyleCombatant : public MonsterCombatant {
public:
    enum Action : std::int32_t { Hover = 0, FlyOn = 1, CloseIn = 2, Strike = 3, BackOff = 4, Dead = 5 };
    enum Mode : std::int32_t { Ground = 0, Flying = 1 };
    static constexpr std::uint32_t RestsOnGround = 0x4000;
    static constexpr int FlyingStrike = 900;
    static constexpr int GroundStrike = 889;
    static constexpr int FlyingHurt = 904;
    static constexpr int FlyingDeath = 901;
    static constexpr int GroundDeath = 905;
    static constexpr int FoldedWings = 1083;
    static constexpr int BoltEffect = 11;
    static constexpr std::uint32_t FlyingStrikeRange = 500;
    static constexpr std::uint32_t GroundStrikeRange = 100;
    static constexpr int WingNodeCount = 14;

    explicit WingedGargoyleCombatant(int npc);
    ~WingedGargoyleCombatant() override;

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
    void onTargetAcquired() override;
    bool combatStep(std::uint32_t frameStep) override;
    void updateIdle() override;
    std::int32_t loggedState() const override { return action; }

    virtual std::int32_t decide();
    virtual void actHover();
    virtual void actFlyOn();
    virtual void actCloseIn();
    virtual void actBackOff();
    // To the ground (wing controller made) or the air (wing controller ended).
    void switchMode(std::int32_t to);

    std::uint8_t animDone = 1;
    std::uint8_t moveDone = 1;
    std::uint8_t waitDone = 1;
    std::int32_t previousAction = Hover;
    std::int32_t action = Hover;
    std::int32_t nextAction = Hover;
    std::uint32_t waitLength = 0;
    std::uint32_t waitStart = 0;
    std::uint32_t farRange = 0;
    std::uint32_t midRange = 0;
    std::uint32_t strikeRange = FlyingStrikeRange;
    std::int32_t mode = Flying;
    QOAnimCon* wingAnimator = nullptr;
    std::int32_t wingPid = -1;
    std::array<std::int32_t, WingNodeCount> wingNodes{};
    PoofEmitter* breathEmitter = nullptr;

private:
    void runAction(std::int32_t chosen);
    void endWingAnimator();
    // A wing controller of a loaded game: the process of the pid when it is a live animation
    // controller of this body, else null.
    QOAnimCon* loadedWingAnimator(std::int32_t pid) const;
    // wingAnimator while it is still the live controller of its pid, else null.
    QOAnimCon* liveWingAnimator() const;
};
