#pragma once
// Zombies: a slow walker that turns to its target, closes in and strikes when within 20 units and
// its attack timer has run out. Killed, it collapses and then falls apart into two new bodies (the
// parts, item types 204 and 205) that face the way it lay and set on its former target. The parts,
// and any NPC of creature type 47 or 48, behave alike but die normally and fade away.

#include "npc/Combatant.h"

#include <cstdint>

class ZombieCombatant : public Combatant {
public:
    enum Action : std::int32_t { Free = 0, Walking, ControllerBusy, Attacking, HitReaction, Dying, ActionCount };
    enum Intent : std::int32_t { None = 0, StrikeDue = 3, FallApart = 6 };
    static constexpr std::int32_t saveVersion = 2;
    static constexpr int StrikeKind = 7;
    static constexpr int CollapseAnimation = 874;
    static constexpr int FirstPartType = 204;
    static constexpr int SecondPartType = 205;
    static constexpr int CharmSpell = 17;
    // The clips of creature types 8, 47 and 48.
    struct Clips {
        int attack, hit, death;
    };
    static Clips clipsFor(int creatureType);

    explicit ZombieCombatant(int npc);

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    bool isAttacking() const override;
    bool isBlocking() const override { return Combatant::isBlocking(); }
    bool controllerBusy() const override;
    bool isPathing() const override;
    bool isFree() const override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void resetAttacks(bool count) override;
    void onMoveDone(int value1, int value2, int extra) override;
    bool moveToPoint(const Vector3& point, float stepDistance, std::int32_t callbackValue, bool strike,
                     bool extra) override;
    bool approachTarget(int npc, float ignored, std::int32_t callbackValue, bool strike, bool extra) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    bool keepWhenDown() const override { return !splitDone; }
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return action; }

    virtual void pursue();
    virtual bool canStrike(float distance);
    virtual void fallApart();

    std::int32_t attackTimer = 0;
    float strikeDistance = 20.0f;
    std::int32_t action = Free;
    std::int32_t intent = None;
    std::uint8_t splitDone = 0;

protected:
    // Plays the clip with the contact, end and (unless plain) loop callbacks, locked by its flag word.
    // False when the clip could not start (it will then never report its end).
    bool playZombieClip(int animation, bool contact, bool end, bool loop);
    void react();
    bool isPart() const;
    // A loaded action or intent outside the machine is logged and dropped.
    void sanitise();
};

class ZombiePartCombatant : public ZombieCombatant {
public:
    explicit ZombiePartCombatant(int npc);

    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    bool keepWhenDown() const override { return false; }
};
