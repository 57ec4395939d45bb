#pragma once
// The combatant of NPC 0, the player's body. The player's commands do not act directly: they file
// requests (attack, block, draw or put away, aim a spell) in the humanoid's action step, and the
// combat step carries them out when the body is free. It adds attack chains held open while the
// attack button is held (at most the setting AttackHoldDuration after the loop marker), weapon
// swaps deferred while a weapon is drawn, spell aiming and casting, damage the avatar does to
// itself (applied at its next step, never fatal) and magic resistance from intelligence.
//
// The game around it (settings, the magic system, the camera, the control input) is reached
// through the hooks in AvatarCombatant::services; without them it behaves as a game without that
// part would (hold 2000 ms, every cast refused, no camera target).

#include <array>
#include <cstdint>

#include "npc/HumanoidCombatant.h"
#include "world/ItemHandle.h"

class NPCRecord;
class Process;

// Actions of the avatar beyond the humanoid ones.
namespace AvatarAction {
constexpr auto ComboWindow = static_cast<HumanoidAction>(11);
constexpr auto AttackRelease = static_cast<HumanoidAction>(12);
constexpr auto SpellAim = static_cast<HumanoidAction>(14);
constexpr auto SpellCast = static_cast<HumanoidAction>(15);
} // namespace AvatarAction

// The requests held in actionStep while the action is None (11 and 12 ride along an attack).
namespace AvatarRequest {
constexpr std::int32_t Step = 2;
constexpr std::int32_t Attack = 3;
constexpr std::int32_t Block = 4;
constexpr std::int32_t Draw = 6;
constexpr std::int32_t PutAway = 7;
constexpr std::int32_t LoopReached = 11;
constexpr std::int32_t Continue = 12;
constexpr std::int32_t GetUp = 10;
constexpr std::int32_t AimSpell = 14;
constexpr std::int32_t Casting = 15;
} // namespace AvatarRequest

// Damage the avatar does to itself, applied at its next combat step. 108 bytes as saved.
struct AvatarSelfDamage {
    std::int32_t kind = 0; // only 3 is applied
    Vector3 vector;
    float real = 0.0f;
    ItemHandle item;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::int32_t amount = 0;
    Vector3 position;
    std::uint32_t flags = 0;
    std::uint32_t damageTypes = 0;
};

// A function of the persistent callback table run after a deferred weapon swap: the value
// given with it, the weapon now wielded and the two items handed back.
using AvatarPendingCallback = void (*)(std::int32_t value, ItemHandle& wielded, ItemHandle& second, ItemHandle& third);

struct AvatarCombatantServices {
    // The setting AttackHoldDuration (ms).
    std::int32_t (*attackHoldDuration)() = nullptr;
    // The persistent callback of the index; null for an index the table does not hold.
    AvatarPendingCallback (*resolveCallback)(std::int32_t index) = nullptr;
    // The spell row's target mode and flags.
    std::int32_t (*spellTargetMode)(std::int32_t spell) = nullptr;
    std::uint32_t (*spellRowFlags)(std::int32_t spell) = nullptr;
    // Casts the spell (the magic system's castSpell with -1 and 16); null when refused.
    Process* (*castSpell)(Item* caster, std::int32_t spell, Item* target, std::uint32_t flags) = nullptr;
    // The camera: targeting under scripted control for the target mode, its end, and the item
    // under the pointer.
    void (*beginTargeting)(std::int32_t targetMode) = nullptr;
    void (*endTargeting)() = nullptr;
    Item* (*selectedItem)() = nullptr;
    // Sends a gump event of type 2 at the pointer to the top gump.
    void (*pokeTopGump)() = nullptr;
    // The control input's cast lock.
    void (*setCastLock)(bool on) = nullptr;
    // Ends every active spell of the id cast by the caster.
    void (*endActiveSpells)(Item* caster, std::int32_t spell) = nullptr;
    // Creates an item of the type at the point with the item flags.
    ItemHandle (*createItemAt)(int type, const Vector3& at, std::uint32_t flags) = nullptr;
};

class AvatarCombatant : public HumanoidCombatant {
public:
    static constexpr int saveVersion = 4;
    static constexpr int bowClass = 4;
    static constexpr int bareClass = 0;
    static constexpr int magicShieldType = 4936;
    static constexpr int placeMarkerType = 1782;
    static constexpr int placeMarkerRowFlag = 0x4;
    static constexpr int selfTargetMode = 2;
    static constexpr int spellCount = 47;
    static constexpr int stepBackAnimation = 208;
    static constexpr int endActionMarker = 998;
    static constexpr int ownDispelledSpell = 26;

    using PendingCallback = AvatarPendingCallback;
    static inline AvatarCombatantServices services{};

    explicit AvatarCombatant(int npc = 0);
    ~AvatarCombatant() override;

    // Combatant overrides.
    bool combatStep(std::uint32_t frameStep) override;
    void attack() override;
    void onAnimLoop(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    void onAnimContact(int animation, int marker) override;
    void onCastDone(int status, int value) override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int force, int kind, int bleed) override;
    void onHitDealt(const Sphere& contact, Combatant* victim, int amount, std::uint32_t types, int bloodied,
                    int sound) override;
    void onHitBlocked(const Sphere& contact, std::uint32_t value) override;
    void onKilled() override;
    // The humanoid death, then the avatar's death sequence unless one runs already.
    void die() override;
    bool isAttacking() const override
    {
        return action == HumanoidAction::Attack || action == AvatarAction::AttackRelease;
    }
    bool isFree() const override;
    void resetCombatState() override;
    bool resetsOnLoad() const override { return false; }
    void withdraw() override {}
    bool keepWhenDown() const override { return false; }
    bool readyToAttack() const override { return true; }
    void onTargetAcquired() override {}
    void onBlocked(Combatant*, int, int) override {}
    void startIdle(std::uint32_t) override {}
    void updateIdle() override {}
    bool acceptsTarget(Combatant*) override { return true; }
    bool endsIdle() override { return true; }
    bool isInContactWith(const Combatant& other) const override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    // The record as the avatar transfer file holds it: without the self-damage block.
    bool saveTransfer(std::FILE* stream = nullptr) const;
    bool loadTransfer(std::FILE* stream = nullptr);

    // Humanoid overrides.
    bool knowsAction(std::int32_t value) const override;
    void drawWeapon(float speed) override;
    void sheatheWeapon(float speed) override;
    bool playAttackShout() override;

    // The player's requests.
    void dispelOwnSpell();
    void toggleWeapon();
    // Wields now, or (weapon drawn) keeps the item and puts the drawn weapon away first; deferred
    // then comes back true and the three handles empty. False for an item that is no weapon.
    bool requestWield(ItemHandle& weapon, ItemHandle& second, ItemHandle& third, bool& deferred);
    void beginSpellAim(std::int32_t spell, std::int32_t flags);
    void cancelSpellAim();
    bool continueAttack();
    void cancelStep();
    void releaseAttack();
    std::int16_t getAttackBonus() const;
    void setAttackBonusBase(std::int16_t base) { attackBonusBase = base; }
    bool isAimingSpell() const { return action == AvatarAction::SpellAim; }
    bool isCastingSpell() const { return action == AvatarAction::SpellCast; }
    bool isWeaponDrawn() const { return weaponDrawn != 0; }
    // Attack index 0..3: true when queued for a later step, false when started now or refused.
    bool requestAttack(int index);
    bool requestBlock();
    bool requestMove();
    void refreshStance();
    void queueSelfDamage(std::int32_t amount, const Vector3& position, std::uint32_t flags, std::uint32_t types);
    void refreshResistances();
    void applySelfDamage();
    float computeAimPitch() const;
    Item* findSpellTarget(std::int32_t spell) const;

    void setPendingAction(std::int32_t index, std::int32_t value);
    void clearPendingAction();

    // The running spell, or null when it ended.
    Process* activeSpell() const;

    ItemHandle queuedWeapon;
    std::int32_t spellId = -1;
    std::int32_t spellFlags = 0;
    std::int32_t activeSpellPid = -1;
    std::int16_t attackBonusBase = 0;
    std::uint8_t comboEnabled = 1;
    std::uint8_t weaponDrawn = 0;
    std::int32_t comboTimer = 0;
    std::uint8_t selfDamagePending = 0;
    AvatarSelfDamage selfDamage;
    PendingCallback pendingCallback = nullptr;
    std::int32_t pendingCallbackIndex = 0;
    std::int32_t pendingCallbackValue = -1;
    // The combat rotation last given to the animation controller (degrees).
    float combatRotation = 0.0f;

private:
    // Keeps the rotation and gives it to the body's animation controller.
    void applyCombatRotation(float degrees);
    bool saveRecord(std::FILE* stream, bool transfer) const;
    bool loadRecord(std::FILE* stream, bool transfer);
    void castAimedSpell();
    void startRequest();
    void setCastLock(bool on) const;
    void giveAnimationBack();
    std::uint32_t attackAnimationFlags(int index) const;
};

// The avatar's live combatant, or null.
AvatarCombatant* avatarCombatant();

// Takes the weapon for the avatar: through its live combatant (which may defer the change while
// a weapon is drawn), else straight into the weapon class's hand slot with what that slot held
// coming back in displaced[0]. False for an item that is no weapon.
bool equipAvatarWeapon(NPCRecord& avatar, ItemHandle& weapon, std::array<ItemHandle, 3>& displaced, bool& deferred);
