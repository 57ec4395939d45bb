#pragma once
// The combat system: one combatant per NPC bound in the fast area, kept in a table of 512 and an
// active list (newest first), stepped once per frame from the oldest to the newest; the dead are
// removed at the frame's end. It keeps the avatar's target lock, chooses the combat music from
// the avatar's opponents, resolves damage, and saves and loads the combat block.
//
// With Q7_LOG the game logs "combat: NPC <n> targets NPC <m>", "combat: music <level>",
// "combat: lock NPC <m>", "combat: lock released", "creature: <class> NPC <n> state <old> -> <new>" when a creature's state
// or action changed since its last step, and, for each loss of hit points, "damage: NPC <victim> by <attacker>
// <amount>" (attacker -1 for none).

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/Vector3.h"
#include "npc/DamageInfo.h"

class Combatant;
class Element;
class Item;
class ItemHandle;
struct Sphere;

class CombatSystem {
public:
    static constexpr int combatantCount = 512;
    static constexpr int saveVersion = 5;
    // Music entries of levels 1 to 6.
    static constexpr std::array<int, 7> musicEntries = {0, 23, 29, 15, 38, 16, 22};
    static constexpr std::int32_t musicGraceMs = 7000;
    static constexpr std::uint32_t musicFadeMs = 3000;
    static constexpr float musicRange = 750.0f;
    static constexpr int markerType = 3656;
    // The marker turns at 400 degrees a second.
    static constexpr float markerDegreesPerSecond = 400.0f;

    CombatSystem();
    ~CombatSystem();
    CombatSystem(const CombatSystem&) = delete;
    CombatSystem& operator=(const CombatSystem&) = delete;

    // Deletes every combatant and empties the lock and the music state (at game start and before a
    // load).
    void reset();
    // The per-frame step; frameStep is the frame's world step in ms (0 while time is stopped).
    void update(std::uint32_t frameStep = 0);
    // The world step of the frame being run (ms).
    std::uint32_t frameStep() const { return frameStep_; }

    // The combatant of an NPC (0 is the avatar); null for an NPC without one or outside 0..511.
    Combatant* getCombatant(int npc) const;
    // Builds the combatant of the NPC's creature type (nothing for type -1; refused outside 0..511
    // or without a live body item): an existing one is destroyed first; the NPC gets HasCombatant
    // and is hostile exactly when BornHostile; allegiance Tag with the item's tag, else Avatar for
    // NPC 0 and Type (group = the search type) for the others. The class's reset is left to the
    // binding of the body, which runs it once the body is placed.
    Combatant* createCombatant(int npc);
    // Removes the NPC's combatant: the lock moves on, the others forget it and their charms by it
    // end, combat flags clear, its attachments detach; with DestroyBodyWithCombatant its body goes.
    // Safe while the frame's combatants are being run (the deletion waits for the run's end).
    void destroyCombatant(int npc);
    // The NPC's combatant, a plain one registered as createCombatant does but without a body item
    // or a change of the NPC's flags (made when it has none); null outside 0 to 511.
    Combatant* addCombatant(int npc);
    // Registers a combatant made by the caller (owned from now on) for its NPC, replacing one that
    // exists; null (and the object deleted) outside 0 to 511.
    Combatant* adoptCombatant(Combatant* made);
    // The first combatants in active-list order (newest first).
    Combatant* activeHead() const { return activeHead_; }
    int activeCount() const;

    void engageCombatant(int npc, bool rally);
    // Puts the combatant into the combat hold (pending activity 0xffff) when it is not engaged.
    void requestCombat(int npc, int argument);
    void notifyAllCombatantDied(Combatant* combatant);
    void resetAllegiance(Combatant& combatant);
    // The first active combatant other than excluded whose body meets the sphere.
    Combatant* findCombatantInSphere(const Sphere& sphere, const Combatant* excluded) const;
    // Every active combatant other than excluded whose body meets the sphere, without the swing's
    // bookkeeping (a probe; blows use the form below).
    std::vector<Combatant*> collectStruck(const Sphere& sphere, const Combatant* excluded) const;
    // The combatants a blow of the attacker reaches, in active-list order: not dead, not
    // script-held, not yet struck by this swing, with a body element whose height band (at least
    // 50 units) meets the sphere's and whose horizontal distance less its reach is within the
    // radius. Each is appended to struck and noted in the attacker's struckThisSwing.
    void collectStruck(Combatant& attacker, const Sphere& sphere, std::vector<Combatant*>& struck) const;

    // Blows. A natural blow of strike kind 0..27 from its body node; a blow with the weapon in hand
    // (attack index 0..3) from the hard point of its class's hand slot. Both keep the sphere for the
    // debug display, damage breakable items in it and resolve a hit on each combatant collected;
    // true when at least one was. No blow (false) without the node on the body's element, for a
    // kind outside the table, or for a weapon without a row or without a hand slot.
    bool strike(Combatant& attacker, int kind);
    bool weaponStrike(Combatant& attacker, Item* weapon, int attack);
    // Whether the kind's sphere reaches a combatant now; what it finds counts as struck by the swing.
    bool strikeReaches(Combatant& attacker, int kind);
    // Sweeps a sphere of the strike's radius from the attacker's item position to the sphere's
    // centre; true when something stopped it. wall is set when what stopped it is an item whose
    // type is none of the soft ones (1345, 2996, 5401, 5402).
    bool sweepStrikePath(Combatant& attacker, const Sphere& sphere, bool& wall) const;
    // The natural strike sphere of the kind on the attacker's body; false when it has none.
    bool naturalStrikeSphere(const Combatant& attacker, int kind, Sphere& sphere) const;
    // Damage to the items (never NPCs) inside a blow's sphere: radius, amount (at most 255),
    // centre, damage types, the attacker's item. Installed by the owner of area damage.
    static inline void (*itemAreaDamage)(int radius, int amount, const Vector3& centre, std::uint32_t types,
                                         Item* source) = nullptr;
    // A weapon sound of the given kind on the attacker (13: a blow that met a wall); installed by
    // the humanoid code. Without it the generic hit plays through the weapon's type.
    static inline void (*weaponSound)(Combatant& attacker, Item* weapon, int kind) = nullptr;

    // Damage (hit points never below 0; negative damage after armour does nothing).
    bool applyDamage(DamageInfo info);
    // A creature's natural blow: row {min, max, offset, radius factor, damage types, special}.
    struct StrikeRow {
        std::int32_t minimum = 0;
        std::int32_t maximum = 0;
        float offset = 0.0f;
        float radiusFactor = 1.0f;
        std::uint32_t damageTypes = 0;
        std::int32_t special = 0;
    };
    bool resolveStrikeHit(const Sphere& contact, Combatant& attacker, Combatant& victim, int strikeKind,
                          const StrikeRow& row);
    bool resolveWeaponHit(const Sphere& contact, Combatant& attacker, Combatant& victim, Item* weapon, int attack);
    // The body node (1, 2 or 3) the missile stays in; 0 when it was refused.
    int resolveMissileHit(const Sphere& contact, Combatant& shooter, Combatant& victim, int missileType);
    // An arrow's strike at the arrow's point over the bow row's sphere (speed as its radius): kind
    // 1 and 2 deal 30 (types 0x42) and 45 (0xf2) to each combatant struck, a plain arrow resolves
    // a missile hit and leaves the arrow in the body for 9000 ms. False without a row, an arrow
    // or anyone struck.
    bool arrowStrike(Combatant& shooter, const ItemHandle& arrow, int bowType, int kind);
    // 0 front, 1 behind, 2 and 3 the sides.
    static int hitDirection(const Combatant& attacker, const Combatant& victim);
    static int hitDirectionFromPoint(const Vector3& point, const Combatant& victim);
    // The heading value (degrees, truncated) of an offset.
    static int headingDegrees(float dx, float dy);
    static int hitDirectionFromDegrees(int difference);

    // Hostility, poison, charm.
    void setEnemy(Item* a, Item* b);
    void rallyAllies(Combatant& victim, Combatant& attacker);
    // It will take at most the hit points the NPC has now, one every 8000 ms of world time; the
    // avatar's first poisoning starts the screen tint.
    void poison(Combatant& combatant, int amount);
    // One frame of frameStep ms (world time) of the combatant's poison.
    void tickPoison(Combatant& combatant, std::uint32_t frameStep);
    void curePoison(Combatant& combatant);
    void drainMana(Combatant& combatant, int amount);
    void charm(Item* charmer, Item* charmed);
    // The world items of up to capacity targets of the NPC's combatant, in its candidate list's
    // order after a scan for foes within its sight; how many were copied (0 without a combatant).
    int collectTargets(int npc, Item** out, int capacity);
    void restoreAllegiance(Item* charmed);
    // Fog fell: every active combatant is marked fogged and leaves combat; a fogged combatant takes
    // no target until the fog lifts (endFog clears every mark).
    void beginFog();
    void endFog();
    bool isFogged(int npc) const;
    // Whether a scripted camera holds the view (poison waits meanwhile); set by the game.
    static inline bool (*cameraOverride)() = nullptr;

    // The avatar's target lock. Locking from no lock plays the avatar's "Reserved 0" of "Combat
    // Sounds", releasing a lock "Reserved 1"; lockRange follows the view's middle clipping distance
    // less 100; the marker floats over the locked target.
    void lockTarget(int npc);
    // Logs "combat: lock released" when a lock was held.
    void releaseTarget(bool playSound);
    // The lock goes without a sound or a line and moves to no one: before a load empties the world.
    void dropLock();
    void cycleTarget();
    // The "target_lock" key: cycles without a lock, else switches the lock off.
    void targetLockKey();
    // Shows the marker (item type 3656's appearance at half size) over the NPC's body, or removes it.
    void showTargetMarker(bool show, int npc);
    // The marker element (owned), or null.
    const Element* targetMarker() const { return marker_; }
    // The world item of the avatar's locked target when it exists and is shown in the fast area
    // (item flag 0x10), else null.
    Item* getTargetItem() const;
    // The locked target's position raised by its body height + 16; (0, 0, 0) without a target.
    Vector3 getTargetMarkerPosition() const;
    bool isAvatarInCombat() const;
    // Draws or puts away the avatar's weapon (its combat mode): drawing makes the avatar hostile,
    // putting away calms it and drops the target without a sound.
    void toggleAvatarWeapon();

    // The combat block (version 5): the combatants whose body is shown, the music words, the NPC
    // the avatar's lock holds (-1 none), then the timed attachments a load hangs on the bodies
    // again (a count, then for each the NPC, its slot, item type, body node selector and the
    // placement under the node: position, orientation, scale). Loading accepts versions 1 to 5
    // (before 4 no lock comes back, before 5 no attachment), bounds the counts and refuses an index
    // outside 0..511 or a record that cannot be placed or read; a lock on an NPC without a
    // combatant after the load is dropped.
    bool save(std::FILE* stream = nullptr) const;
    bool load(std::FILE* stream = nullptr);

    std::int32_t targetIndex = -1;
    std::int32_t targetLocked = 0;
    std::int32_t lockRange = 1000;
    std::int32_t musicLevel = 0;
    std::int32_t musicNodeId = -1;
    std::int32_t musicCountdown = 0;
    std::uint32_t musicLastTick = 0;
    std::int32_t contactCheckEnabled = 1;
    // Raised while the avatar fights (its class sets it).
    bool avatarFighting = false;
    // The marker's yaw in radians (rotates at 400 degrees a second while a target is locked).
    float markerYaw = 0.0f;
    std::uint32_t markerLastTick = 0;

    // The music level one opponent of the avatar asks for (0 to 6).
    static int musicLevelOf(int npc);
    // The clock of the music grace time and the marker (ms); the system tick count by default.
    static inline std::uint32_t (*tickCount)() = nullptr;

private:
    void chooseMusic();
    void setMusic(int level);
    void unlink(Combatant* combatant);
    std::uint32_t now() const;
    void placeMarker();
    bool loadBlock(std::FILE* stream);
    void playAvatarSound(const char* category) const;

    std::array<Combatant*, combatantCount> combatants_{};
    Combatant* activeHead_ = nullptr;
    std::vector<Combatant*> workList_;
    // Combatants removed while the work list runs, deleted after it.
    std::vector<Combatant*> doomed_;
    std::vector<int> fogged_;
    bool running_ = false;
    std::uint32_t frameStep_ = 0;
    Element* marker_ = nullptr;
    bool loading_ = false;
};

// Published by the constructor; null while none exists.
extern CombatSystem* combatSystem;

// The combatant is frozen (its combat step skipped); with pauseControllers its movement and
// animation controllers are suspended. Unfreezing resumes both.
void freezeCombatant(Combatant* combatant, bool freeze, bool pauseControllers);
