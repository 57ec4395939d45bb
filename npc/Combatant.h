#pragma once
// The behaviour and combat object of one NPC whose body is in the fast area: its target choice,
// allegiance, stun, post-hit invulnerability, attack counter, timed body attachments, poison and
// its save record. The combat system owns it and steps it once per frame; the creature classes
// override its hooks. Not a process. A hook whose body here does nothing or answers a constant is
// the plain combatant's own behaviour, which a creature class without that behaviour keeps.

#include "core/IntArray.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "npc/AttachmentPlacement.h"
#include "npc/DamageResistances.h"
#include "world/ItemHandle.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>

class Item;
class NPCRecord;
class QOMovementCon;

// A centre and a radius, world units.
struct Sphere {
    Vector3 centre;
    float radius = 0.0f;
};

// A fade-in of ms, and a fade-out (flags, delay ms, item, fade step ms, sink delay ms, sink step ms);
// the treasure a defeated creature's body leaves around the point.
struct CombatantItemFades {
    void (*fadeIn)(Item* item, std::uint32_t ms) = nullptr;
    void (*fadeOut)(std::int32_t flags, std::uint32_t delayMs, Item* item, std::uint32_t stepMs,
                    std::uint32_t sinkDelayMs, std::uint32_t sinkStepMs) = nullptr;
    void (*dropTreasure)(Item* body, const Vector3& point) = nullptr;
    // Lays a loose item taken out of a dead body down, falling from the point.
    void (*placeDropped)(Item* item, const Vector3& point) = nullptr;
};

// The creature voice kinds, each a category of the body type's sounds.
enum class CreatureSound : int {
    Attack = 0, DeathNormal, Frighten, GetHit, GoHome, Movement, Notice, Reserved0, Reserved1, Reserved2, Reserved3,
    Threaten
};

enum class Allegiance : std::uint8_t {
    Type = 0,   // friends share the type table's search type
    Tag = 1,    // friends share the item tag
    Group = 2,  // friends' item tag equals group (a charm)
    Avatar = 3, // the avatar's side
};

class Combatant {
public:
    static constexpr int saveVersion = 10;
    // The fixed part of the record, and the whole record of a body with no attackers or opponents
    // (the fixed part and two empty lists).
    static constexpr std::size_t fixedRecordSize = 268;
    static constexpr std::size_t recordSize = fixedRecordSize + 8;
    static constexpr int timedAttachmentCount = 16;
    // A candidate scored at this or more is never chosen.
    static constexpr float noScore = 99999.0f;

    explicit Combatant(int npc);
    virtual ~Combatant();
    Combatant(const Combatant&) = delete;
    Combatant& operator=(const Combatant&) = delete;

    NPCRecord& record() const;
    // The NPC's world item, or null.
    Item* bodyItem() const;
    QOMovementCon* controller() const;
    // The body's position: the controller's, else the item's world position.
    Vector3 position() const;
    // The body's yaw in radians (0 along +y).
    float facing() const;

    virtual void attack();
    // The plain combatant raises no guard.
    virtual void block() {}
    // A spray of blood (item 3770, scaled by strength) turned toward the hit point, hung on the
    // torso for 5000 ms.
    virtual void sprayBlood(const Vector3& at, float strength);
    virtual void stun(std::int32_t ms);
    virtual void endStun();
    virtual bool canBlock(int strikeKind, int hitDirection) const;
    virtual bool canBlockAttack(int weaponClass, int attack, int hitDirection) const;
    virtual void die();
    virtual void noteAttacker(const Combatant* attacker);
    virtual void onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed);
    // Told that it blocked a blow, warned that an attack on it begins: the plain combatant does nothing.
    virtual void onBlocked(Combatant* /*attacker*/, int /*hitDirection*/, int /*amount*/) {}
    virtual void onAttackedBy(Combatant* /*attacker*/) {}
    // The impact sound of the victim's surface material (with soundFlag) on this body and a spark
    // of amount / 30 + 2 at the contact.
    virtual void onHitDealt(const Sphere& contact, Combatant* victim, int amount, std::uint32_t types, int victimBleeds,
                            int soundFlag);
    // A spark of 2 at the contact.
    virtual void onHitBlocked(const Sphere& contact, std::uint32_t value);
    // Another combatant died, the player used it, its blow killed: the plain combatant does nothing.
    virtual void onCombatantDied(Combatant* /*other*/) {}
    virtual void onUsed() {}
    virtual void onKilled() {}
    virtual bool isFriendOf(const Combatant* other) const;
    virtual float reach() const;
    // The plain combatant never attacks or blocks.
    virtual bool isAttacking() const { return false; }
    virtual bool isBlocking() const { return false; }
    virtual bool isPathing() const;
    bool attacksExhausted() const { return attackCount >= maxAttacks; }
    virtual bool isStunned() const { return stunTime > 0; }
    // Free for a new action: not attacking, blocking, walking or on a path. A stun does not count
    // here (the combat step waits out the stun itself), so a body lying stunned on the ground is
    // free to take its pending get-up.
    virtual bool isFree() const { return !isAttacking() && !isBlocking() && !controllerBusy() && !isPathing(); }
    // The movement controller is carrying out a command.
    virtual bool controllerBusy() const;
    // One step by the offset (world units from the body) with a step animation of the direction
    // (0 front, 1 back, 2 and 3 the sides); the plain base takes no steps. Answers true.
    virtual bool walkTo(const Vector3& /*offset*/, int /*direction*/) { return true; }
    // Re-arms the controller's done (entry 10) and collision (entry 11) callbacks, clears
    // strikeLanded, and counts one more attack (count) or starts the count again.
    virtual void resetAttacks(bool count);
    // Frame-callback reactions (entries 10, 11, 13 to 16 and 30); the base does nothing. A step
    // of the controller ends in onMoveDone with its travel type, its movement and 1 when it failed
    // (0 when it completed).
    virtual void onMoveDone(int /*travelType*/, int /*movement*/, int /*failed*/) {}
    virtual void onMoveCollision(int /*value1*/, int /*value2*/) {}
    virtual void onAnimContact(int /*animation*/, int /*marker*/) {}
    virtual void onAnimLoop(int /*animation*/, int /*marker*/) {}
    virtual void onAnimEnd(int /*animation*/) {}
    virtual void onCastDone(int /*status*/, int /*value*/) {}
    virtual void onEffectDone(int /*status*/, int /*value*/) {}
    // The plain combatant pursues any target.
    virtual bool shouldPursue(const Combatant* /*target*/) const { return true; }
    // The record of the data model (fixedRecordSize bytes, version 10), then the attackers and
    // opponents (each a count and the NPC numbers), then from version 10 on the remade timed
    // attachments (a count, then for each its slot, item type, selector, position, orientation and
    // scale); subclasses append their own (the daemon's from version 8 on, the giant spider
    // family's from version 9 on, the dragonfly's from version 10 on).
    virtual bool save(std::FILE* stream = nullptr) const;
    // Reads a record of version 10 or below (one layout; whether the avatar struck the body is kept
    // from version 7 on, the attackers and opponents from version 8 on, empty before); a later
    // version answers false.
    virtual bool load(std::FILE* stream = nullptr);
    // The version of the record load read last (saveVersion before any); the layers a class appends
    // came after records of some versions only.
    std::int32_t loadedVersion() const { return loadedVersion_; }
    virtual void resetCombatState();
    // The plain combatant's state is reset after a load (the avatar's is not).
    virtual bool resetsOnLoad() const { return true; }
    virtual void engage(bool rally);
    virtual void disengage();
    virtual bool isNearAnchor(float distance) const;
    virtual void removeTarget(Combatant* candidate);
    // Whether the body lies within the view's middle clipping distance of the avatar (always while
    // a scripted camera holds the view); kept in inActiveRange.
    virtual bool canAct();
    // The model's bounding sphere lies inside the view's frustum.
    virtual bool isVisibleFromView() const;
    virtual bool tickStun(std::uint32_t frameStep);
    // The plain combatant is not kept once down, and is always ready to attack.
    virtual bool keepWhenDown() const { return false; }
    virtual bool readyToAttack() const { return true; }
    virtual bool decideAction(bool rescan, bool makeHostile);
    virtual Combatant* nearestTarget() const;
    // The plain combatant does nothing on choosing a target.
    virtual void onTargetAcquired() {}
    virtual void clearTargets();
    virtual void withdraw();
    virtual void scanForTargets(bool foes, float radius);
    virtual void scaleTargetScores(float attackerFactor, float opponentFactor, float targetFactor);
    virtual void tickTimers(std::uint32_t frameStep);
    virtual bool acquireTarget();
    virtual void addTimedAttachment(std::int32_t id, std::uint32_t ms);
    // The same for the model of an item type hung at the body node of the selector: a load hangs a
    // new one there for the rest of its time.
    void addRemadeAttachment(std::int32_t id, std::uint32_t ms, std::int32_t itemType, std::int32_t selector);
    // After a load: hangs each remade attachment on the body made afresh and frees the others.
    void remakeTimedAttachments();
    virtual bool combatStep(std::uint32_t frameStep);
    // The strike sphere reaches the body (see isBodyInSphere; the reach stands for the radius).
    virtual bool isInStrikeSphere(const Sphere& sphere) const;
    // The plain combatant accepts any candidate.
    virtual bool acceptsTarget(Combatant* /*candidate*/) { return true; }
    // The state or action number the log follows for this class; -1: none is followed.
    virtual std::int32_t loggedState() const { return -1; }
    // The creature-idle activity's start and steps: the plain combatant rests and lets it go on.
    virtual void startIdle(std::uint32_t /*parameter*/) {}
    virtual void updateIdle() {}
    virtual bool endsIdle() { return true; }

    // Geometry. Offsets are folded across the seam of a wrapping map unless said otherwise.
    // Horizontal (ignoreHeight) or 3D distance between the two bodies (not folded), less both
    // reaches when lessReach (may become negative); 99999 when the other has no combatant.
    virtual float distanceTo(int npc, bool lessReach, bool ignoreHeight) const;
    virtual float distanceToPoint(const Vector3& point) const;
    // Headings (atan2(-dx, dy)) to and from the other body, in -pi..pi; 0 without a combatant.
    virtual float bearingTo(int npc) const;
    virtual float bearingFrom(int npc) const;
    // Normalised heading to the point.
    virtual float bearingToPoint(const Vector3& point) const;
    // The controller's yaw (0..2 pi), else the item's heading.
    float yaw() const;
    // Whether bearing (as bearingTo gives it) lies within tolerance of heading (0..2 pi), across the
    // 0/2 pi seam.
    static bool headingWithin(float bearing, float heading, float tolerance);
    // The other body lies within tolerance radians of this body's yaw / this body of the other's.
    virtual bool isFacing(int npc, float tolerance) const;
    // With a target (decideAction(true, true)), its model's world position; else (0, 0, 0).
    virtual Vector3 getTargetPosition();
    // decideAction(true, true) holds and the two models lie no further apart than distance.
    virtual bool isTargetWithin(float distance);
    virtual bool isFacedBy(int npc, float tolerance) const;
    virtual void turnToward(int npc);
    // Line of sight: this body swept from its chest to the other's meets the other's body first.
    // A body that is not solid sees everything; an untargetable NPC is never seen.
    virtual bool canSee(int npc) const;
    // The item of the first foe within sight range that the combat system collects for this
    // combatant (its candidates rescanned); null when there is none.
    Item* firstCollectedTarget();
    // Nothing but NPC bodies and the items of the null-terminated ignore list lies on a..b.
    virtual bool isPathClear(const Vector3& a, const Vector3& b, const Item* const* ignore) const;
    // The body on the current map within 32 units of the sphere's height band, and horizontally
    // closer than sqrt(reach^2 + r) / sqrt(R^2 + r) (the radius r not squared).
    virtual bool isBodyInSphere(const Sphere& sphere) const;
    // Within a quarter more than either body's height of each other and within both reaches.
    virtual bool isInContactWith(const Combatant& other) const;
    // Walking requests (each answers true). The goal is the point, or stepDistance toward it
    // (-1: all the way); the walk carries callbackValue as its move mode; strike sets strikeLanded.
    virtual bool moveToPoint(const Vector3& point, float stepDistance, std::int32_t callbackValue, bool strike,
                             bool extra);
    // Walks after the other combatant (nothing without one).
    virtual bool approachTarget(int npc, float ignored, std::int32_t callbackValue, bool strike, bool extra);
    // At each step of a walk of its own: the bodies keep the bounding radii its start gave them (this
    // body's reach, and the followed one's), which a body shown anew, as after a load, has lost.
    void keepWalkRadii(const Combatant* followed) const;
    // A short walk turned off the present heading: circling runs and turning back when varied.
    virtual bool wander(float minimum, float maximum, std::int32_t callbackValue, bool varied);
    // The horizontal way from one point to another (the short way across a wrapping map's seam)
    // scaled to the length; straight along +y when the points share x and y.
    static Vector3 horizontalWay(const Vector3& from, const Vector3& to, float length);
    // The vector turned about the vertical by the angle (radians, counter-clockwise).
    static Vector3 turnedAboutVertical(const Vector3& v, float radians);
    // The straight walk used with useBeeLine (npc, goal x, y, callback value, flags, arrive
    // distance); installed by the owner of straight walks.
    using BeeLineStarter = void (*)(int npc, std::int32_t x, std::int32_t y, std::int32_t callbackValue,
                                    std::uint32_t flags, float arriveDistance);
    static void setBeeLineStarter(BeeLineStarter starter);
    static bool hasBeeLineStarter();

    // Body effects. An item of the type within 16 units of the point (x, y), one up, turned at
    // random, made only where it fits (flag 0x400 added).
    virtual ItemHandle spawnScatteredItem(int type, WorldPoint point, std::uint32_t flags);
    // A blood item near (x, y, z) (within 16, or 32 when wide), scaled, faded in over fadeInMs
    // when not 0.
    static void placeBloodItem(std::int32_t x, std::int32_t y, std::int32_t z, int type, bool wide,
                               std::uint32_t flags, float scale, std::uint32_t fadeInMs);
    // Drops at a (and at b when more than 256 away) when the body bleeds; with pools two pools
    // at b and beside it, with stain a stain there too.
    virtual void spawnHitEffects(const Vector3& a, const Vector3& b, bool pools, bool stain, float dropScale,
                                 float poolScale, std::uint32_t poolFadeMs);
    // Splats, pools and a stain left at death at the point ((0, 0, 0): the body's own position).
    virtual void scatterRemains(const Vector3& point);
    // An impact spark (item 5656) at the point, fading out over 350 ms; the base ignores the
    // surface material.
    virtual void spawnSpark(const Vector3& point, float scale, int material);
    // The weapon sound kind (6 to 12) of a victim's surface material; 9 (flesh) for unknown ones.
    static int hitSoundKind(int surfaceMaterial);
    // The item fades of the game (installed by it; without them nothing fades).
    static inline CombatantItemFades itemFades{};

    // Plays the voice kind on the body item; true when it played.
    bool playCreatureSound(CreatureSound kind) const;
    static const char* creatureSoundName(CreatureSound kind);

    // a - b, folded across the seam of the body's wrapping map.
    Vector3 offsetBetween(const Vector3& a, const Vector3& b) const;
    // The key of the treasure a dead body leaves: the top four bits of its type word above the
    // type's search type.
    static std::int32_t treasureKindOf(const Item* item);
    // Whether a container gump is open over the game view (set by the game): the avatar is then
    // not noticed.
    static inline bool (*containerGumpOpen)() = nullptr;

    bool isInvulnerable() const;
    void tickRecovery(std::uint32_t ms);
    // The body's cylinder radius and height (world units).
    float bodyRadius() const;
    float bodyHeight() const;

    Combatant* nextActive = nullptr;
    std::int32_t npcIndex;
    std::int32_t stunTime = 0;
    std::int32_t fighting = 0;
    std::int32_t recoveryTime = 0;
    std::int32_t currentAnimation = -1;
    std::int32_t attackIndex = 0;
    float reach_ = 0.0f;
    std::int32_t engaged = 0;
    std::uint8_t drivesCombatMusic = 1;
    std::uint8_t bleeds = 1;
    std::uint8_t leavesBloodPools = 1;
    WorldPoint anchor;
    std::int32_t inActiveRange = 1;
    float arriveDistance = 16.0f;
    std::int32_t attackCount = 0;
    std::int32_t maxAttacks = 4;
    std::uint8_t strikeLanded = 0;
    std::uint8_t frozen = 0;
    // Hit points the poison will still take, one every 8000 ms of poisonTimer.
    std::int32_t poisonAmount = 0;
    std::int32_t poisonTimer = 0;
    struct TimedAttachment {
        std::int32_t id = 0; // 0: free
        std::uint32_t msLeft = 0;
        // What a load hangs on the body, whose model it builds afresh, for the rest of the time: a
        // new model of the item type (0: none; the attachment ends at the load) at the body node of
        // the selector, placed under it as the attached one was.
        std::int32_t remakeType = 0;
        std::int32_t selector = 0;
        AttachmentPlacement placement;
    };
    std::array<TimedAttachment, timedAttachmentCount> timedAttachments{};
    // Distance score while this combatant stands in another's candidate list.
    float score = 0.0f;
    Combatant* nextCandidate = nullptr;
    Combatant* candidates = nullptr;
    std::int32_t target = -1;
    IntArray attackers;
    IntArray opponents;
    IntArray struckThisSwing;
    std::uint8_t attackedByAvatar = 0;
    Allegiance allegiance = Allegiance::Type;
    std::int16_t group = -1;
    Allegiance savedAllegiance = Allegiance::Type;
    std::int16_t savedGroup = -1;
    std::int32_t charmer = -1;
    std::int32_t useBeeLine = 0;
    std::int32_t withdrawing = 0;
    Vector3 wanderPoint;
    std::int32_t wanderStuckCount = 0;
    std::int32_t wanderTurnRun = 0;
    std::uint8_t scanThrottled = 1;
    std::int32_t scanCooldown = 0;
    std::int32_t scanReload = 5;
    // Factor on the damage taken from a wielded weapon, index class * 4 + attack (classes 0..3).
    std::array<float, 16> weaponVulnerability{};
    DamageResistances resistances;
    std::int32_t creatureType = -1;
    // What a death leaves (not saved): the body's fade-out (its delay and fade step, ms), splats,
    // pools and a stain.
    std::int32_t corpseFadeTime = 10000;
    std::int16_t corpseFadeParam = 12;
    std::int16_t deathSplatCount = 5;
    float deathSplatScale = 1.0f; // also the splat a hit leaves
    std::uint8_t leavesPools = 1;
    std::int32_t poolType = 3759;
    std::int16_t poolCount = 2;
    float poolScale = 1.0f;
    std::uint8_t leavesStain = 1;
    std::uint32_t poolFadeIn = 9000; // ms, 0: none
    std::uint8_t hidePools = 0;      // pools made hidden (item flag 0x1000)
    // The state last written to the log (the combat system keeps it); not saved.
    std::int32_t stateSeen = unseenState;
    static constexpr std::int32_t unseenState = INT32_MIN;
    // Raised while the defend key is held with a shield in hand.
    bool blocking = false;

    // Frame-callback entries of the combatants.
    static constexpr int moveDoneCallback = 10;
    static constexpr int moveCollisionCallback = 11;

    // Gives the controller the done (entry 10, values 0, 0) and collision (entry 11, the NPC index)
    // callbacks; the combat system does it for a combatant of a newly bound body.
    void armControllerCallbacks();

private:
    std::int32_t loadedVersion_ = saveVersion;

    bool isFriendOf(const Combatant* other, int depth) const;
    // Ends the pathfinder's and the straight walk's processes moving the body.
    void endPathWalks() const;
    void logNoMovesys(const Item& body) const;
    bool verticallyNear(const Sphere& sphere) const;
    std::uint32_t walkFlags(const Vector3& offset, bool strike, bool extra) const;
    void setBoundingRadius(float radius) const;
};
