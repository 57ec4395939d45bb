#pragma once
// The chest mimic: until someone uses it, a closed chest, invulnerable and deaf to hits. Used, it
// opens with a snarl, hops after its foe and bites; killed, it leaves a real chest (fading after
// 30 s) with coins and, by chance, further loot.

#include "creatures/monsters/MonsterCombatant.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>

class ChestMimicMovementController;

class ChestMimicCombatant : public MonsterCombatant {
public:
    enum State : std::int32_t { Closed = 0, Active = 1, Dead = 2 };
    static constexpr std::uint32_t Disguised = 0x2;
    static constexpr std::uint32_t BiteDue = 0x4;
    static constexpr std::uint32_t DeathMarkerReached = 0x8;
    static constexpr std::uint32_t RemainsMade = 0x10;
    // Item flag of a mimic that was used.
    static constexpr std::uint32_t Used = 0x4000;
    static constexpr int OpenAnimation = 1072;
    static constexpr int OpenIdle = 1075;
    static constexpr int BiteA = 1079;
    static constexpr int BiteB = 1080;
    static constexpr int HurtAnimation = 1081;
    static constexpr int DeathAnimation = 1082;
    static constexpr int BiteMarker = 99;
    static constexpr int BiteStrikeKind = 19;
    static constexpr int ChestType = 1887;
    static constexpr int CoinType = 1519;
    static constexpr int QuantityProperty = 17;
    // The further loot: type, offset and chance in percent.
    struct Loot {
        int type;
        float dx, dy;
        int chance;
    };
    static constexpr std::array<Loot, 3> loot = {{{876, 10.0f, 0.0f, 40}, {877, -10.0f, 0.0f, 40}, {874, 0.0f, 10.0f, 20}}};

    explicit ChestMimicCombatant(int npc);
    ~ChestMimicCombatant() override;

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    void onUsed() override;
    void onAnimContact(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    bool keepWhenDown() const override { return !(flags & RemainsMade); }
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return state; }

    virtual void makeRemains();
    virtual void setState(std::int32_t to);
    virtual void openUp();
    // A closed mimic waits to be used: nothing happens in its step.
    virtual void closedStep() {}
    // Only while the body is shown; success sets lastAnimation; an idle other than -1 becomes the
    // model's idle clip.
    virtual bool playAnimation(int animation, int blendMs, int startFrame, float speed, int idle);
    // Which of the further loot items a death leaves (one draw of 1..100 each).
    static std::array<bool, 3> rollLoot();

    std::int32_t state = Closed;
    std::int32_t lastAnimation = -1;
    std::int16_t pendingAnimations = 0;
    std::uint32_t flags = 0;
    ItemHandle targetBody;
    std::int32_t senseCountdown = 10;

private:
    ChestMimicMovementController* mimicController() const;
    // Plays the clip unless it was the last; a clip that starts is counted and holds the
    // controller's moves until its end.
    void playCounted(int animation, int idle);
};
