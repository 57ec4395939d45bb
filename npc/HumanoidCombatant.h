#pragma once
// The combatant of every body that fights with its hands: drawing, wielding and putting away the
// weapons of the seven weapon classes, bare-handed fighting, blocking with a shield, staggers,
// knock-downs and getting up, bows (nocking from the quiver or the pack, shooting, magic and
// blood-price arrows), step and stagger animations, weapon sounds and the weapon's motion and
// blood trails. It takes no decisions of its own: the creature classes decide, it carries the
// action out through the movement controller, the animation controller and the NPC's equipment.
//
// Every animation it starts goes to the body's animation controller with the frame callbacks 13
// (contact), 14 (loop) and 15 (end); tests drive it by calling onAnimContact, onAnimLoop and
// onAnimEnd as those markers would.

#include "npc/Combatant.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>
#include <memory>

class MotionTrail;
struct AnimRequest;
class Quaternion;

enum class HumanoidAction : std::int32_t {
    None = 0,
    Pathing = 1,
    Step = 2,
    Attack = 3,
    Block = 4,
    Stagger = 5,
    DrawWeapon = 6,
    SheatheWeapon = 7,
    KnockedDown = 8,
    // 9 is never entered here; it counts as moving.
    GetUp = 10,
};

// One arrow leaving a bow: the shooter, the bow's item type, the arrow item (already out in the
// world at the release point), the point it flies toward and its kind (0 plain, 1 and 2 magic).
struct ArrowLaunch {
    std::int16_t shooterIndex = -1;
    std::int16_t bowType = 0;
    ItemHandle arrowItem;
    Vector3 targetPoint;
    int arrowKind = 0;
};

class HumanoidCombatant : public Combatant {
public:
    static constexpr int saveVersion = 3;
    static constexpr float defaultWeaponReach = 20.0f;
    // The arrow pile types searched in the pack, the single arrow first.
    static constexpr int singleArrowType = 1298;
    static constexpr int blockAnimation = 609;
    static constexpr int knockDownAnimation = 961;
    static constexpr int getUpAnimation = 962;
    static constexpr int handSlotQuiver = 5;
    static constexpr int nockSlot = 1;
    static constexpr int shieldSlot = 6;
    static constexpr int bowSlot = 0;
    static constexpr std::int32_t groundedStep = 10;

    // Launches one arrow; null leaves the arrow lying where it was released.
    using ArrowLauncher = void (*)(const ArrowLaunch& launch);
    static void setArrowLauncher(ArrowLauncher launcher);
    static bool hasArrowLauncher();
    // Checks and takes the spell's price from the caster (its mana); null refuses every spell.
    using SpellPayment = bool (*)(Item* caster, int spell);
    static void setSpellPayment(SpellPayment payment);
    static bool hasSpellPayment();
    // A natural blow of the strike kind and a blow with the weapon in hand; each answers whether
    // a combatant was struck. Null restores the built-in strikes over the combat system.
    using NaturalStrike = bool (*)(Combatant& attacker, int kind);
    using WeaponStrike = bool (*)(Combatant& attacker, Item* weapon, int attack);
    static void setStrikes(NaturalStrike natural, WeaponStrike weapon);
    static bool hasNaturalStrike();
    static bool hasWeaponStrike();
    // The avatar's aim point (the camera's); without one, or at the zero vector, it does not shoot.
    static inline Vector3 (*avatarAim)() = nullptr;
    // Refreshes the open container windows after arrows or reagents left a container; null: none.
    static inline void (*refreshContainers)() = nullptr;

    explicit HumanoidCombatant(int npc);
    ~HumanoidCombatant() override;

    // Combatant overrides.
    void attack() override;
    void block() override;
    void stun(std::int32_t ms) override;
    void endStun() override;
    bool canBlock(int strikeKind, int hitDirection) const override;
    bool canBlockAttack(int weaponClass, int attack, int hitDirection) const override;
    void die() override;
    void onDamaged(Combatant* attacker, int hitDirection, int amount, int force, int kind, int bleed) override;
    void onHitDealt(const Sphere& contact, Combatant* victim, int amount, std::uint32_t types, int bloodied,
                    int sound) override;
    void onHitBlocked(const Sphere& contact, std::uint32_t value) override;
    bool isAttacking() const override { return action == HumanoidAction::Attack; }
    bool isBlocking() const override { return action == HumanoidAction::Block; }
    bool isPathing() const override;
    bool isStunned() const override;
    bool isFree() const override;
    bool controllerBusy() const override;
    void resetAttacks(bool count) override;
    void onMoveDone(int value1, int value2, int extra) override;
    void onAnimContact(int animation, int marker) override;
    void onAnimLoop(int animation, int marker) override;
    void onAnimEnd(int animation) override;
    bool shouldPursue(const Combatant* target) const override;
    bool save(std::FILE* stream = nullptr) const override;
    bool load(std::FILE* stream = nullptr) override;
    bool resetsOnLoad() const override { return false; }
    std::int32_t loggedState() const override { return static_cast<std::int32_t>(action); }
    bool moveToPoint(const Vector3& point, float stepDistance, std::int32_t callbackValue, bool strike,
                     bool extra) override;
    bool approachTarget(int npc, float ignored, std::int32_t callbackValue, bool strike, bool extra) override;
    bool walkTo(const Vector3& offset, int direction) override;

    // Puts the weapon in its stowed place (drawing takes it to the hand). weapon comes back as the
    // weapon taken off; second and third as what slots 6 and 0 handed back. False (nothing changed)
    // for an item without a weapon row.
    virtual bool wieldWeapon(ItemHandle& weapon, ItemHandle& second, ItemHandle& third);
    // Whether a saved action value is one of this body's actions (others load as None).
    virtual bool knowsAction(std::int32_t value) const { return value >= 0 && value <= 10; }
    virtual bool isDrawingWeapon() const { return action == HumanoidAction::DrawWeapon; }
    virtual bool isSheathingWeapon() const { return action == HumanoidAction::SheatheWeapon; }
    virtual bool playAttackShout();
    // Kind -1: the attack sound of the current attack index.
    virtual void playSwingSound(int kind);
    // A weapon sound of the kind (an index of the weapon sound categories) on the item.
    void playWeaponSound(Item* on, int kind);
    // The combat system's weapon-sound hook: a humanoid attacker's own weapon sound.
    static void combatWeaponSound(Combatant& attacker, Item* weapon, int kind);
    // Empty here: a creature class gives its body the weapon it fights with.
    virtual void equipDefaultWeapon() {}
    // The first item directly inside the body whose weapon row has the class.
    virtual bool findCarriedWeapon(int weaponClass, ItemHandle& out) const;
    virtual bool onWeaponEquipped(const ItemHandle& item);
    virtual void takeArrowFromQuiver(ItemHandle& out);
    virtual void returnArrowToQuiver(const ItemHandle& arrow);
    virtual void takeArrowFromPack(ItemHandle& out);
    virtual void drawWeapon(float speed);
    virtual void sheatheWeapon(float speed);
    virtual int endBlock();
    virtual bool knockDown();
    virtual bool getUp();
    virtual bool isBusy() const;
    virtual bool isArmed() const;
    virtual bool isReadyToAttack();
    virtual void shootArrow(const Vector3& aim);
    virtual void startWeaponTrail();
    virtual void stopWeaponTrail();
    virtual void startBloodTrail();
    virtual void stopBloodTrail();

    // The step and stagger animations by weapon class (-1 unarmed, up to 5) and direction 0..3;
    // -1 for a pair outside the tables.
    static int stepAnimation(int weaponClass, int direction);
    static int staggerAnimation(int weaponClass, int direction);

    MotionTrail* weaponTrail = nullptr;
    // The weapon trail row of the weapon in hand (zeroes until one is taken).
    std::array<std::uint8_t, 64> trailSettings{};
    MotionTrail* bloodTrail = nullptr;
    HumanoidAction action = HumanoidAction::None;
    std::int32_t actionStep = 0;
    // ms before the next attack may begin; the creature classes count it down.
    std::int32_t attackDelay = 0;
    float weaponReach = defaultWeaponReach;
    float savedYawDeadZone = 0.0f;
    std::uint8_t fistsUp = 0;
    std::int32_t stunEffectId = -1;

protected:
    // A carried weapon of the class, else an item of the fallback type made sure to be in the pack:
    // wielded when in no slot, else equipped again in its slot (then onWeaponEquipped when announce).
    void equipCarriedOrMade(int weaponClass, int fallbackType, bool announce);
    // The step of the armed classes: the stun; the decision; with a target: noticeTarget on a new
    // one, countDown, a pending action carried out when free (carryOut), a busy body left to
    // busyStep, a free one's fightStep; without one standDown.
    bool armedStep(std::uint32_t frameStep);
    // armedStep after the stun was taken.
    bool decideAndFight(std::uint32_t frameStep);
    virtual void noticeTarget() { playVoice("Notice"); }
    // The attack delay counted down while above 0.
    virtual void countDown(std::uint32_t frameStep);
    // 3 attack, 10 get up, other values nothing.
    virtual void carryOut(std::int32_t pending);
    // A busy body's step and a free one's fight step: the humanoid base leaves both to its classes.
    virtual void busyStep() {}
    virtual void fightStep() {}
    // While blocking, counts the guard's timer (ms) down by the frame and lowers the guard when it
    // runs out; true when it was lowered.
    bool countGuardDown(std::int32_t& timer, std::uint32_t frameStep);
    // Attack 0 when a first draw of 0..1 is non-zero, else 1 or 2 by a second (non-zero gives 1).
    static int drawAttack();
    // The target within the weapon's reach (both reaches subtracted, height ignored).
    bool targetInReach() const;
    // One step toward a blow: draw the weapon (at drawSpeed) when unarmed and free; else, facing the
    // target within the tolerance, set the pending attack within the weapon's reach when ready or
    // walk after it beyond; else turn toward it.
    void closeIn(float facingTolerance, float drawSpeed);
    // With no foe left: an unarmed body drops its targets and leaves combat, an armed free one puts
    // its weapon away (nothing while it already does).
    void standDown(float sheatheSpeed = 1.0f);
    // Sends the animation to the body's animation controller with the callbacks (contact, end and
    // optionally loop) and records it as the current one. The mask switches marker kinds off (bit 0:
    // loop markers).
    void playAnimation(int animation, float speed, bool loopCallback, std::uint32_t lockFlags = 0,
                       std::uint32_t mask = 0);
    // The game's own sending: a transition on the body's animation controller, nothing without one.
    virtual void requestAnimation(const AnimRequest& request);
    void stopCurrentAnimation(int animation, int blendMs);
    // Sets play flag bit 1 of the animation: its last frame holds (a body that stays down).
    void keepDown(int animation);
    // The item in the hand slot of the present weapon class, null when none.
    Item* weaponInHand() const;
    Item* equipped(int slot) const;
    // A shield is in slot 6 and a draw of 0..100 falls below its defence ((min + max) / 2).
    bool shieldHolds() const;
    void setStance(int weaponClass);
    void setLeavesFootprints(bool on);
    void setYawDeadZone(float zone);
    float yawDeadZone() const;
    // Swaps the model shown in the slot for the type's appearance.
    void showSlotAs(int slot, int type);
    void playVoice(const char* category);
    void removeTrail(MotionTrail*& trail);
    bool attachTrail(MotionTrail*& trail, bool blood);
    void reloadTrailSettings();
    // A swing's contact: a natural blow bare-handed, else a blow with the weapon.
    void onWeaponContact(Item* weapon);
    void onBowContact(int animation, int marker, Item* bow);
    // The first item of the type among the body's contents, nested containers included.
    Item* findInPack(int type) const;
    // Launches the arrow and, for count above 1, further ones from the quiver or the pack, each
    // placed at the release point; stops when none is left.
    void launchArrows(ItemHandle arrow, const Vector3& release, const Quaternion& orientation, const Vector3& target,
                      int arrowKind, int count, int bowType);
    bool strikeWith(Item* weapon, int attack);
    bool strikeNatural(int kind);
};
