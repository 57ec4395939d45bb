#pragma once
// The liche: an undead caster that never fights hand to hand. It fades its body out so that only
// its bones show while it casts, relocates around its target while faded, casts lightning bolts
// and raises up to three undead servants while visible, and flinches and shows itself when hit.
// It saves only the Combatant record: after a load it is idle and visible with no delays, its
// travel clips playing again.
//
// The fades run on the system tick count (tickCount), the delays on the frame's world step.

#include "core/RegistryName.h"
#include "core/Vector3.h"
#include "npc/Combatant.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>

class Element;
class Process;

// The liche's model nodes that show while it casts faded, each with the share of the bone alpha
// it takes; the first ("SPHERE") is also where its bolts start.
struct LicheBone {
    RegistryName node;
    float weight;
};

class LicheBoneTable {
public:
    static constexpr int count = 25;
    static const LicheBone& row(int index) { return rows[static_cast<std::size_t>(index)]; }
    // The registry number of the row's node, looked up on first use (0 without a registry).
    static int nameId(int index);
    static void resolveNames(int (*lookup)(const char* node));

private:
    static constexpr std::array<LicheBone, count> rows = {{
        {"SPHERE", 0.0f},       {"HEAD", 0.0f},         {"RIGHT_BONE_A", 0.5f}, {"RIGHT_BONE_B", 0.4f},
        {"RIGHT_BONE_C", 0.5f}, {"RIGHT_BONE_D", 0.6f}, {"RIGHT_BONE_E", 0.7f}, {"RIGHT_BONE_F", 0.8f},
        {"RIGHT_BONE_G", 0.9f}, {"LEFT_BONE_A", 1.0f},  {"LEFT_BONE_B", 0.4f},  {"LEFT_BONE_C", 0.6f},
        {"LEFT_BONE_D", 0.8f},  {"LEFT_BICEP", 1.0f},   {"LEFT_FOREARM", 0.4f}, {"LEFT_HAND_A", 0.6f},
        {"LEFT_HAND_B", 0.8f},  {"LEFT_HAND_C", 0.8f},  {"LEFT_HAND_D", 0.8f},  {"LEFT_HAND_E", 0.8f},
        {"LEFT_HAND_F", 0.8f},  {"LEFT_HAND_G", 0.8f},  {"LEFT_HAND_H", 0.8f},  {"LEFT_HAND_I", 0.8f},
        {"STAFF", 0.8f},
    }};
};

class LicheCombatant : public Combatant {
public:
    enum Mode : std::int32_t {
        Idle = 0,
        Travelling = 1,
        Settling = 2,
        Casting = 3,
        HidingBones = 4,
        Guarding = 5, // only reported; nothing enters it
        FadingIn = 6,
        FadingOut = 7,
        Flinching = 8,
    };
    enum Pending : std::int32_t { None = 0, Relocate = 1, Cast = 3, FadeIn = 6, FadeOut = 7 };

    static constexpr int LightningBolt = 10;
    static constexpr int SummonUndead = 21;
    static constexpr int ServantNpc = 206;
    static constexpr int MarkerType = 1782;
    static constexpr int CastAnimation = 857;
    static constexpr int CastDoneCallback = 16;
    static constexpr int FlinchAnimation = 864;
    static constexpr int DeathAnimation = 858;
    static constexpr int DeathEffect = 1002;
    static constexpr std::int32_t FadeMs = 2000;
    static constexpr int summonSlots = 3;

    // The system tick count in ms; the platform's when null.
    static inline std::uint32_t (*tickCount)() = nullptr;

    explicit LicheCombatant(int npc);
    ~LicheCombatant() override;

    void attack() override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed) override;
    bool isAttacking() const override;
    bool isBlocking() const override;
    bool controllerBusy() const override;
    bool isPathing() const override;
    bool isFree() const override;
    void onAnimContact(int, int) override {}
    void onAnimEnd(int animation) override;
    void resetAttacks(bool count) override;
    void onMoveDone(int value1, int value2, int extra) override;
    void onMoveCollision(int value1, int value2) override;
    void onCastDone(int status, int value) override;
    // The plain record; a cast the saved game was in leaves no animation override behind.
    bool load(std::FILE* stream = nullptr) override;
    bool moveToPoint(const Vector3& point, float stepDistance, std::int32_t callbackValue, bool strike,
                     bool extra) override;
    bool combatStep(std::uint32_t frameStep) override;
    std::int32_t loggedState() const override { return mode; }

    virtual void aimAtTarget();
    virtual void relocate();
    virtual void startFade(bool out);
    // One step of the body fade; true when the body reached the fade's target alpha.
    virtual bool stepFade();
    // bound: the bones follow the body's alpha again (at 255 of it); otherwise each keeps its own.
    virtual void bindBoneAlpha(bool bound);
    // One step of the bone fade; true when it had reached its target already.
    virtual bool stepBoneFade();
    virtual void chooseAction();
    virtual bool canCast();
    virtual void refillMana();
    // The first summon slot that is empty or whose creature is gone or dead; -1 when all three live.
    virtual int freeSummonSlot() const;
    // The body's model; null when it is not shown.
    virtual Element* model() const;

    // The spell process of the cast under way (null when none or once it has ended).
    Process* runningSpell() const;

    std::uint8_t fadedOut = 0;
    std::uint8_t mirrorNextMove = 0;
    std::int32_t mode = Idle;
    std::int32_t pending = None;
    std::int32_t castDelay = 0;
    std::int32_t moveDelay = 0;
    std::int32_t visibleTime = 0;
    struct BodyFade {
        std::int32_t startAlpha = 0, targetAlpha = 0;
        std::uint32_t startTick = 0, endTick = 0, lastTick = 0;
    } bodyFade;
    struct BoneFade {
        std::int32_t startAlpha = 0, targetAlpha = 0;
        std::uint32_t startTick = 0, endTick = 0, lastTick = 0;
    } boneFade;
    std::int32_t boneAlpha = 255;
    std::array<ItemHandle, summonSlots> summons;

private:
    void startBoneFade(std::int32_t to);
    void playAnimation(int animation);
    void playVoice(const char* category);
    void settle();
    void forgetSpell();

    Process* spell_ = nullptr;
    std::int32_t spellPid_ = -1;
    // Steps left before the next sight check of a cast.
    std::int32_t sightCountdown_ = 0;
};
