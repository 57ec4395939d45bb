#pragma once
// The collision shape of one solid thing in the loaded part of the world: an item's model (its
// mesh box, or a character's cylinder or sphere), an overlap box, or a short-lived probe. It keeps
// its four interval ends in the collision world's lists, its pairs, and the items it touches.

#include <cstdint>
#include <memory>

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "motion/collision/CollisionEndpoint.h"
#include "motion/collision/ContactRecord.h"

class CollisionPair;
class CollisionWorld;
class FloorSpanList;
class PairContact;
class Element;
class ElementInstance;
class Item;
class ItemPhysicsBody;
class MeshBuffer;
struct MeshRecord;
class Type;
class WorldTriangleCache;

class CollisionObject {
public:
    // Flags.
    static constexpr std::uint32_t FlagActive = 0x1;
    static constexpr std::uint32_t FlagPhantom = 0x2;
    static constexpr std::uint32_t FlagCylinder = 0x4;
    static constexpr std::uint32_t FlagSphere = 0x8;
    static constexpr std::uint32_t FlagFixedBounds = 0x10;
    static constexpr std::uint32_t FlagNoSegmentQuery = 0x20;
    static constexpr std::uint32_t FlagOverlapBox = 0x40;
    static constexpr std::uint32_t FlagFirstPlacement = 0x80;
    static constexpr std::uint32_t FlagSweepExcluded = 0x100;
    static constexpr std::uint32_t FlagNonSolid = 0x200;
    static constexpr std::uint32_t FlagTerrainHeightWanted = 0x400;
    static constexpr std::uint32_t FlagTerrainHeightStored = 0x800;
    static constexpr std::uint32_t FlagSupportStale = 0x1000;
    static constexpr std::uint32_t FlagRebuildPairs = 0x2000;
    static constexpr std::uint32_t FlagReportedOverlap = 0x4000;
    static constexpr std::uint32_t FlagCollisionBoxDone = 0x10000;
    static constexpr std::uint32_t FlagNotInLists = 0x20000;
    static constexpr std::uint32_t FlagInLists = 0x40000;
    static constexpr std::uint32_t FlagWatchedOverlap = 0x80000;
    // A placement probe: a model without an item that stands for a solid item of its appearance,
    // so that solid items in the way refuse it.
    static constexpr std::uint32_t FlagPlacementProbe = 0x100000;
    // Pairs with an object carrying any of these are never finished by endpoint exchanges.
    static constexpr std::uint32_t NeverFinishedMask = 0x4240;
    static constexpr std::uint32_t ShapeMask = FlagCylinder | FlagSphere;

    // Ends in this order.
    enum { XMin, YMin, XMax, YMax };

    CollisionObject();
    ~CollisionObject();
    CollisionObject(const CollisionObject&) = delete;
    CollisionObject& operator=(const CollisionObject&) = delete;

    // The object the physics world holds for model, or null (no model, or a model without one).
    static CollisionObject* ofModel(const Element* model);
    // The object of a live item's shown model, or null. Asking for the model builds it when the
    // item is shown and its entry has none.
    static CollisionObject* ofShownItem(Item* item);

    // The type record of the root's item, or null.
    const Type* itemType() const;
    bool isCharacterShape() const { return flags & ShapeMask; }
    bool isMesh() const { return !(flags & (ShapeMask | FlagOverlapBox)); }
    // A character's horizontal radius: a cylinder's is its model's collision cylinder radius (the
    // one the movement controller sets), a sphere's its model's bounding radius; 0 without a model.
    float characterRadius() const;
    // The radius of the column a character's own floor is read in: its model's collision cylinder
    // radius, a sphere's as well (its bounding radius counts only as a partner); 0 without a model.
    float floorColumnRadius() const;
    // The collision node's mesh, or null.
    const MeshBuffer* mesh() const { return meshRef; }

    // Broadphase.
    bool shouldCollide(const CollisionObject& other) const;
    // The pair of this object and other: null at once when either object's partner buckets rule the
    // other out; at most one pair of two objects is ever listed, so the shorter list is searched.
    CollisionPair* findPair(const CollisionObject* other) const;
    // Strict overlap of the key boxes on x and y.
    bool keysOverlap(const CollisionObject& other) const;
    // Strict overlap of the key boxes on x and y and of the vertical bounds.
    bool keysOverlap3d(const CollisionObject& other) const
    {
        return keysOverlap(other) && zMin < other.zMax && other.zMin < zMax;
    }
    // Re-sorts the four ends by exchanges and refreshes the pairs.
    void refreshContacts();
    // Sets the world's rebuildPending and re-inserts this object and its parts.
    void resortEndpoints();
    // Puts the four ends at their sorted places without exchanges and pairs the object with the
    // objects whose ends lie within its x interval.
    void insertEndpoints();
    // insertEndpoints for this object and its following parts, all of whose keys are written.
    void insertChainEndpoints();
    // Drops finished pairs and refreshes the candidates of the others.
    void refreshPairs();
    // Takes the object into the lists when it is not there yet (flag 0x20000): runs its ends to
    // the list starts, then to its box at the model's collision position.
    void enterLists();

    // Takes node as the collision node: meshRef follows its mesh, or a box of the model's bounds
    // when that mesh's data is damaged.
    void bindNode(ElementInstance* collisionNode);

    // Takes a mesh record given in memory as the collision mesh (a checked run-time copy); false
    // leaves the mesh unchanged when the record holds no triangles.
    bool setDirectMesh(const MeshRecord& record);

    // Linked parts. setModel rebinds the object to another Element of its item, or to the same
    // one whose nodes changed: every pair's contact is reset (keeping its excluded bit), the parts
    // are rebuilt from the model's mesh nodes (a cylinder or sphere keeps none) and the object is
    // re-entered into the lists at the item's position. Roots only.
    void setModel(Element* newModel);
    // A mesh object's parts for every further mesh node of its model, in the lists; off removes
    // them from the world.
    void setPartsEnabled(bool on);
    // A character's temporary parts for every mesh node of its model, used by the tests of its
    // meshes and kept out of the lists; off frees them. A model of item type 185 gets none.
    void setMeshParts(bool on);

    // Binding and placement.
    void setItem(Item* item);
    void assignItem(Item* item);
    // Re-reads the collision node's position (this object and its parts), recomputes the box and
    // re-sorts.
    void updatePosition();
    // Places the keys at point, bringing the model's node transforms up to date first when the
    // object's place reads them.
    void placeAt(const Vector3& point);
    // False when this object and all its parts are cylinders, whose place and box follow the model's
    // collision position, radius and height alone: moving one leaves its model's nodes stale until
    // something reads them.
    bool readsNodeTransforms() const
    {
        for (const CollisionObject* o = this; o; o = o->nextPart)
            if (!(o->flags & FlagCylinder))
                return true;
        return false;
    }
    void computeBounds(const Vector3& position);
    // Grows the fixed box to hold the cube of halfSize around point.
    void setBoundsAround(const Vector3& point, float halfSize);
    // A body lying still: the box fixed around its model's world centre with the model's radius
    // (released with releaseFixedBounds). Nothing without a model.
    void fixBoundsAroundModel();
    // Fixes the box to the two corners (flag 0x10) until released.
    void setFixedBounds(const Vector3& minimum, const Vector3& maximum);
    void releaseFixedBounds();
    void resetRotationCache();
    Vector3 getCenter() const;
    Vector3 getModelPosition() const;
    // The position of the collision node (the model's collision position for a cylinder).
    Vector3 nodePosition() const;
    void releaseMotion();
    // The rigid body's motion; zero without a body.
    Vector3 getLinearVelocity() const;
    Vector3 getAngularVelocity() const;
    Vector3 getAngularMomentum() const;
    // The velocity of a world point moving with the body: v + w x (point - centre).
    Vector3 getPointVelocity(const Vector3& point) const;
    // The world position of the collision node's mesh centre; zero without one.
    Vector3 getMeshCentre() const;
    // The body's mass, else the item's total weight, else 0.
    float getMass() const;
    // The bounds the keys describe, with the one-unit margins taken off.
    void keyBounds(Vector3& minimum, Vector3& maximum) const;

    // Sweeps (see SweepFlags). The fraction of from..to the object's volume plus margin travels
    // before its nearest hit among all other objects (1: nothing hit); stop receives the point.
    // Sweeps the model's position straight down to height (flags 0x2, margin 0); height becomes
    // the height reached. The fraction; 1 without a model.
    float sweepDownTo(float& height);
    float sweep(Vector3& stop, const Vector3& from, const Vector3& to, float margin, std::uint32_t flags);
    // Sweeps, replaces to by the stop point and answers the distance travelled.
    float sweepDistance(const Vector3& from, Vector3& to, float margin, std::uint32_t flags);
    // The narrow test of this object as a target of the segment: the fraction of the first hit,
    // 1 with hit = to when there is none. Sets this object's hit fields when hit.
    float intersectSegment(Vector3& hit, const Vector3& from, const Vector3& to, float margin, std::uint32_t flags);
    bool blocksSegment(const Vector3& from, const Vector3& to, float margin, std::uint32_t flags);
    // True when the item filters of a segment test skip this target.
    bool skippedBySegment(std::uint32_t flags) const;

    // Placement. True when the object and its parts overlap nothing that blocks; with full every
    // pair is tested and every overlap recorded as a contact.
    bool testFit(bool ignored, bool full);
    // Moves the model to the pose (with relative, point is where its centre goes), tests the fit
    // and with restore puts the old pose back.
    bool tryPlacement(const Vector3& point, const Quaternion& orientation, bool relative, bool restore, bool full);
    // tryPlacement, full when restoring; a refused pose is remembered.
    bool testPlacement(const Vector3& point, const Quaternion& orientation, bool relative, bool restore);

    // The objects of other roots whose key box comes within distance of this one's: per-axis gaps
    // (0 where the axis overlaps) each at most distance, their squares summing below its square.
    std::vector<CollisionObject*> objectsWithin(float distance) const;

    // Support and floor. The object this one would rest on when lowered by drop units.
    CollisionObject* findSupport(float drop);
    // A character's contact records and support from its cylinder.
    void updateCylinderContacts();
    // The floor height under a character's cylinder; 3.4028235e38 when the cells under it are not
    // loaded or it stands outside the map. flags gets bit 0x1 for a floor that is a character.
    float findFloor(float& slope, Vector3& normal, std::uint32_t& flags);
    // True for an object whose place follows its model's collision position alone, so that moving
    // it needs nothing of the model: an active character cylinder in the lists, without parts.
    bool followsCollisionPosition() const;
    // For such an object: findFloor asked with the collision position at point, leaving the
    // object as taking it there and back would (each pair's candidates refreshed there and back
    // again), while the model keeps its position and transforms. When the move begins or ends no
    // pair, the ends are not moved through the lists: the probe's keys are read beside them.
    float findFloorAt(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& flags);
    // The combat system's answer whether the character stands on another character, with the
    // height it stands at; installed by the combat system, none meaning it does not.
    using StandingOnCharacter = bool (*)(Item* character, float& height);
    static void setStandingOnCharacter(StandingOnCharacter query);
    static bool hasStandingOnCharacter();

    // Contact records.
    ContactRecord* addContact(Item* item, std::uint32_t bits, std::int32_t value);
    bool hasContact(const Item* item) const { return findContact(item) != nullptr; }
    ContactRecord* findContact(const Item* item) const;
    void removeContact(ContactRecord* record);
    void clearContactActive(const Item* item);
    // Unlinks and frees every pair, and every contact record.
    void freePairsAndContacts();
    // Unlinks and frees every pair; contact records stay.
    void freePairs();
    // Unlinks end i (XMin, YMin, XMax, YMax), moving the world's anchor off it.
    void unlinkEnd(int i);

    Item* item = nullptr;
    CollisionEndpoint ends[4];
    std::int32_t zMin = 0;
    std::int32_t zMax = 0;
    std::uint32_t flags = 0;
    Element* model = nullptr;
    const MeshBuffer* meshRef = nullptr;
    ElementInstance* node = nullptr;
    CollisionObject* nextPart = nullptr;
    CollisionObject* root = this;
    CollisionObject* support = nullptr;
    CollisionPair* pairs = nullptr;
    // How many pairs are listed in pairs, and per bucket of partnerBucket how many of their
    // partners fall in it, with a bit set in partnerMask for every bucket in use. Kept in step with
    // the list by CollisionPair (addPartner, removePartner).
    int pairCount = 0;
    std::uint64_t partnerMask = 0;
    std::uint16_t partnerCounts[64] = {};
    static int partnerBucket(const CollisionObject* o)
    {
        return static_cast<int>((reinterpret_cast<std::uintptr_t>(o) >> 4) * 0x9E3779B97F4A7C15ull >> 58);
    }
    // Scratch of a floor probe's plan: the serial of the plan that last found the object the
    // partner of a pair ended there, paired with there, and paired with again on the way back.
    enum { ProbeDropped, ProbeMet, ProbeRemade };
    mutable std::uint64_t probeMarks[3] = {};
    void addPartner(const CollisionObject* partner);
    void removePartner(const CollisionObject* partner);
    ItemPhysicsBody* body = nullptr;
    ContactRecord* contacts = nullptr;
    std::int32_t watchedType = -1;
    float rotationCache[3][4] = {};
    // The collision node's world transform as last noted, with a serial that changes whenever a
    // note finds it changed bit for bit (0 before the first), and its inverse and the length of its
    // x axis once worked out for it: every pair following into this mesh reads them instead of
    // inverting again, and keeps what it placed by the transform while the serial stays.
    struct LocalFrame {
        Matrix34 world;
        Matrix34 toLocal;
        float scale = 1.0f;
        std::uint64_t serial = 0;
        bool inverted = false;
    };
    LocalFrame localFrame;
    // Notes the collision node's world transform in localFrame; its serial. Only with a node.
    std::uint64_t noteNodeTransform();
    float localBox[6] = {};
    // How far a floor probe carries an object that is not a cylinder from its model, which the probe
    // leaves in place: its pairs gather triangles around the model's bounding sphere moved by it.
    // Zero outside the probe.
    Vector3 probeOffset;
    Vector3 refusedPosition;
    Quaternion refusedOrientation;
    Vector3 position;
    float radius = 0.0f;
    float height = 0.0f;
    void* pathfinder = nullptr;
    Element* hitModel = nullptr;
    ElementInstance* hitNode = nullptr;
    int hitTriangle = -1;
    // The mesh hitTriangle indexes (null when the hit was no mesh triangle).
    const MeshBuffer* hitMesh = nullptr;
    ItemHandle hitItem;
    CollisionWorld* world = nullptr;
    // The run-time copy of a stored collision mesh, or the box that stands in for a damaged one;
    // meshRef points at it.
    std::unique_ptr<MeshBuffer> ownedMesh;

private:
    friend class CollisionWorld;
    // This mesh object's triangles in world space, bound to meshRef under the node's transform;
    // only with both.
    WorldTriangleCache& worldTriangles();
    std::unique_ptr<WorldTriangleCache> worldTriangles_;
    // Unlinks the four ends, moving the world's anchors off them.
    void unlinkEnds();
    // insertEndpoints' steps: the ends leave the lists, each start being the nearest end beside it
    // that stays (of another object, or of another root with wholeChain), or null; then each end
    // goes to its sorted place found by a walk from its start (the anchor without one), after the
    // ends of equal key; then the pairs with the objects whose ends lie within the x interval.
    void takeEndsOut(CollisionEndpoint* starts[4], bool wholeChain);
    void placeEndsFrom(CollisionEndpoint* const starts[4]);
    void pairWithinInterval();
    // A copy of this root bound to partNode, without ends in the lists.
    CollisionObject* makePart(ElementInstance* partNode);
    // Frees the linked parts; inWorld removes them from the lists first.
    void freeParts(bool inWorld);
    // The nearest hit of the segment on the meshes of the parts from first on.
    float intersectParts(CollisionObject* first, const Vector3& from, const Vector3& to, float margin,
                         std::uint32_t flags);
    void firstPlacement();
    // placeAt without the update of the model's transforms.
    void placeKeysAt(const Vector3& point);
    // The stored position and the keys at point, written without re-sorting the ends.
    void writeKeysAt(const Vector3& point);
    // findFloorAt by moving the object to point and back, for an object whose keys are not those
    // of its collision position or that cannot be placed without side effects.
    float findFloorAtByMoving(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& flags);
    // The probeOffset of a floor probe at point for an object whose model stands at from.
    Vector3 carriedBy(const Vector3& point, const Vector3& from) const;
    // findFloor; with probeKeys, the keys of the object standing at model->previousPosition,
    // which its ends hold only while the pairs are read (they stay sorted by the ones they had).
    // With plan, the objects it meets there that it leaves unpaired (see floorOnlyPartner) are read
    // where their pairs would stand, at the head of the list in the reverse order of meeting.
    struct ProbePlan;
    float queryFloor(float& slope, Vector3& normal, std::uint32_t& flags, const std::int32_t* probeKeys,
                     const ProbePlan* plan = nullptr);
    // What moving the ends from the keys they hold to probeKeys and back does to the pairs: the
    // pairs it frees on the way there and on the way back, and the objects it pairs with there and
    // on the way back, in the order of pairing. False for a finished pair the move would keep
    // there: the probe then moves the object.
    bool planProbe(const std::int32_t probeKeys[4], ProbePlan& plan) const;
    // Every pair's candidates refreshed with the object's ends holding keys.
    void refreshCandidatesAt(const std::int32_t keys[4]);
    // The floors one partner offers the cylinder standing at position; contact holds their pair's
    // candidates (refreshed again from cursor 0 for item types 185 and 4128).
    void addFloorOf(CollisionObject* partner, PairContact& contact, FloorSpanList& list);
    // addFloorOf for a character-shaped partner, which reads nothing of the pair.
    void addCharacterFloorOf(CollisionObject* partner, FloorSpanList& list);
    // True for an object a probe meets there whose pair would only be read for its floor and
    // ended on the way back: a character shape (its pair's refresh and contact take no part),
    // neither side keeping pairs never finished, not of item type 185 or 4128 (their floor
    // refreshes the pair). The probe then makes no pair of it.
    bool floorOnlyPartner(const CollisionObject& partner) const;
    void resortEnds();
    // enterLists' walks of the ends from beside their places to the list starts (holding the keys
    // -3 and -2), and from there to the places of their keys, each done as one relink per list
    // with the pair bookkeeping the walk would do; false, with nothing changed, where the walk
    // might do more.
    bool sendEndsToFront();
    bool bringEndsFromFront();
    void computeOwnBounds(const Vector3& position);
    void writeKeys(const Vector3& position);
    // Writes the keys of a fixed box from lo to hi (margins added), sets flag 0x10 and re-sorts.
    void writeFixedKeys(const Vector3& lo, const Vector3& hi);
    // Activates the fast-area cells under the key box (the ends' keys, or keys given in their
    // order); false when one is missing.
    bool activateOwnCells() const;
    bool activateCellsUnder(const std::int32_t keys[4]) const;
    // Makes the object active and enters it into the lists when it is not there yet.
    void enterForQuery();
    // True when the current map exists, does not wrap in play, and point lies outside it.
    bool outsideMap(const Vector3& point) const;
    float intersectSphere(const Vector3& from, const Vector3& to, float margin);
    float intersectCylinder(const Vector3& from, const Vector3& to, float margin);
    // The mesh of node (mesh) against the segment; best is the fraction to beat.
    float intersectMesh(ElementInstance* meshNode, const MeshBuffer& mesh, const Vector3& from, const Vector3& to,
                        float margin, std::uint32_t flags, float best);
};
