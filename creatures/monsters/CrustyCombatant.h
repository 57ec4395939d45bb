#pragma once
// The crusty: a shelled scuttler that idles with small flourishes and steps, scuttles at its foe,
// pinches with one or both claws and backs off. A blow of strike effect 7 sends it into its shell
// for 3 to 6 s, where it takes no decision, shows no reaction and takes the shell's ten-fold
// damage multipliers.

#include "creatures/monsters/MonsterCombatant.h"

#include <cstdint>

class CrustyMovementController;

class CrustyCombatant : public MonsterCombatant {
public:
    enum Action : std::int32_t { Idle = 0, Scuttle = 1, CloseIn = 2, Pinch = 3, BackOff = 4, Dead = 5 };
    static constexpr std::int32_t recordVersion = 2;
    // Base records older than this one have no crusty fields after them.
    static constexpr std::int32_t firstBaseVersionWithOwnFields = 4;
    // What an old record leaves in place of the crusty fields.
    static constexpr std::int32_t OldRecordCloseRange = 10;
    static constexpr std::int32_t OldRecordFarRange = 600;
    static constexpr std::int32_t OldRecordMidRange = 419;
    static constexpr int ShellStrikeEffect = 7;
    static constexpr int WithdrawAnimation = 1031;
    static constexpr int ComeOutAnimation = 1032;
    static constexpr int ShellIdle = 1047;
    static constexpr int NormalIdle = 1028;
    static constexpr int ScuttleAnimation = 1045;

    explicit CrustyCombatant(int npc);

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void resetAttacks(bool count) override;
    void onMoveDone(int value1, int value2, int extra) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    void resetCombatState() override;
    bool combatStep(std::uint32_t frameStep) override;
    void updateIdle() override;
    bool endsIdle() override { return false; }
    std::int32_t loggedState() const override { return action; }

    virtual std::int32_t decide();
    virtual void actIdle();
    virtual void actScuttle();
    virtual void actCloseIn();
    virtual void actBackOff();
    virtual void enterShell();
    virtual void leaveShell();
    bool inShell() const { return shellStart != 0; }

    std::uint8_t animDone = 1;
    std::uint8_t moveDone = 1;
    std::uint8_t waitDone = 1;
    std::int32_t previousAction = Idle;
    std::int32_t action = Idle;
    std::int32_t nextAction = Idle;
    std::uint32_t waitLength = 0;
    std::uint32_t waitStart = 0;
    std::uint32_t shellLength = 0;
    // 0 when not in the shell.
    std::uint32_t shellStart = 0;
    std::uint8_t movedLast = 0;
    std::int32_t farRange = 600;
    std::int32_t midRange = 419;
    std::int32_t closeRange = 10;

private:
    CrustyMovementController* crustyController() const;
    void runAction(std::int32_t chosen);
};
