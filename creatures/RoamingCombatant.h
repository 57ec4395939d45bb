#pragma once
// What the flying and swimming creatures share: a home they roam around, state and heading
// deadlines, the timing and turning ranges of their wandering, special clips played with the
// combatant's contact and end callbacks, homing on a point, and lying down when they die.

#include "core/RegistryName.h"
#include "npc/Combatant.h"

#include <cstdint>
#include <cstdio>

class CreatureMoveCon;
class PoofEmitter;
struct CreatureSpellRow;

class RoamingCombatant : public Combatant {
public:
    static constexpr int StrikeMarker = 99;

    explicit RoamingCombatant(int npc);

    // Fails without a shown body, an animation controller or a clip; otherwise plays the clip with
    // contact and end callbacks, sets the follow idle when given and remembers the clip.
    virtual bool playSpecialAnimation(int animation, int blendMs, int startMs, float speed, int followIdle);
    // A flight toward a swoop point past the target; the families that swoop fill it in.
    virtual void swoop() {}

    // Milliseconds of the system tick count; replaceable for tests.
    static inline std::uint32_t (*tickCount)() = nullptr;
    static std::uint32_t now();

    CreatureMoveCon* creatureController() const;
    // The avatar's live world item, or null.
    static Item* avatarBody();
    // The number the registry gives a model node's name (0 when it has none).
    static int nodeId(RegistryName name);
    static Vector3 itemPosition(const Item& item);

    // Damage over everything around a point (radius, amount, centre, damage-type bits, source,
    // flags: bit 0 items, bit 1 NPCs); installed by the game.
    static inline void (*areaDamage)(int radius, int amount, const Vector3& centre, std::uint32_t types, Item* source,
                                     std::uint32_t flags) = nullptr;
    // The world clock's time of day (clock units) and day; false without a clock. Installed by the
    // game.
    static inline bool (*worldTime)(std::uint32_t& timeOfDay, std::int32_t& day) = nullptr;
    // The spell table's row of a spell; false for none. Installed by the game.
    static inline bool (*spellRow)(int spell, CreatureSpellRow& row) = nullptr;
    // Casts the spell (caster, spell, target, cast flags, cast animation, end callback); installed
    // by the game.
    static inline void (*castSpell)(Item* caster, int spell, Item* target, std::uint32_t flags, int animation,
                                    int endCallback) = nullptr;

    Vector3 home;
    std::uint32_t stateDeadline = 0;
    std::uint32_t headingDeadline = 0;
    std::int32_t headingCount = 0;
    std::int32_t specialAnimation = -1;
    std::int32_t strikeKind = 4;
    float roamRadius = 1000.0f;
    std::int32_t attackAnimation = -1;
    float attackSpeed = 1.0f;
    std::int32_t hurtAnimation = -1;
    std::uint32_t stateTimeMin = 20000, stateTimeMax = 40000;
    float stateTimeScale = 1.0f;
    std::uint32_t headingTimeMin = 3000, headingTimeMax = 6000;
    std::int32_t pitchRange = 30;
    std::int32_t turnRange = 120;
    // What the creatures that watch for the avatar keep of it.
    Vector3 avatarPosition;
    float sightRange = 1200.0f;
    std::uint8_t wasAlerted = 0;
    std::uint8_t avatarInRange = 0;
    PoofEmitter* breathEmitter = nullptr;

protected:
    // The wandering's state, its flags, the state and heading deadlines (as the time left, so a game
    // loaded in a later run keeps them) and the heading count: the record the flyers and swimmers add.
    bool saveWandering(std::FILE* stream, std::int32_t state, std::uint32_t flags) const;
    // Reads that record back, setting the deadlines from now; false on a short record.
    bool loadWandering(std::FILE* stream, std::int32_t& state, std::uint32_t& flags);
    // random(a, b) inclusive, whichever way round the ends come.
    static int roll(int a, int b);
    static std::uint32_t rollMs(std::uint32_t a, std::uint32_t b);
    // Degrees of a 0..2 pi angle with everything above 90 taken as negative.
    static float signedDegrees(float radians);
    static constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

    void takeHome();
    void renewStateDeadline();
    std::uint32_t nextHeadingDeadline(std::uint32_t periods) const;
    // The controller's position, else the body's.
    Vector3 controllerPosition() const;
    void clearCommands();
    // A draw that turns the creature home, more likely the farther it is (certain at or beyond
    // the roam radius, and with no roam radius).
    bool turnsHome() const;
    // Snap turning within 256 units of the point, pitched (within a quarter turn) and turned to it.
    void homeOn(const Vector3& point);
    // Refreshes the avatar's position and whether it is within the sight range (which also marks
    // the creature alerted); answers whether it is nearer than near, and then faces it.
    bool lookForAvatar(float near);
    // The sight range of the record, 1200 when it has none.
    void takeSightRange();
    // Plays the clip with the combatant's contact and end callbacks and the lock flags; false
    // without a shown body, an animation controller or a clip.
    bool playClip(int animation, int blendMs, int startMs, float speed, std::uint32_t lockFlags);
    // Before the cooldown: a swoop one time in four, and false. After it: faces the avatar (when
    // there is one) and answers true.
    bool breathReady(std::uint32_t cooldown);
    // A breath effect from this body to the target's (the values: the first two, the node id,
    // then -1), kept so that its end (status effect) can do its damage; false without both bodies.
    bool breatheAtTarget(int effect, int variant, float first, float second, int node);
    // At the end of the kept breath: area damage of random(low, high) around where it ended.
    void breathLanded(int status, int effect, int radius, int low, int high, std::uint32_t types);
    // Ground pose, no longer solid, faded out, remains at the point when asked, then dead.
    void layDown(bool remains, bool pool, const Vector3& at);
    void setTargetPitchDegrees(int degrees);
    // The anchor when farther than 200 units from it; else a point 100 to 200 units off at the
    // yaw turned up to 180 degrees either way.
    Vector3 pickSwoopPoint() const;
    void setTargetYawDegrees(int degrees);
};
