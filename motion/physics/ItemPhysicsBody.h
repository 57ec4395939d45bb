#pragma once
// The rigid-body motion of an item that was launched, thrown or dropped: gravity, buoyancy and drag
// in water, contacts with the world through the item's collision object, and rest detection that
// ends the motion. The body moves its item through the item mover (the item store in the game).

#include <span>
#include <vector>

#include "core/Matrix34.h"
#include "core/Plane.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

class CollisionObject;
class CollisionPair;
class GameMap;
class Item;
class MeshBuffer;

class ItemPhysicsBody {
public:
    struct Contact {
        Vector3 point;
        // From the other object toward the body.
        Vector3 normal;
        CollisionObject* own;
        CollisionObject* other;
    };

    // Places the item at the model position and orientation; answers the item's record afterwards
    // (null when it is gone).
    using ItemMover = Item* (*)(Item* item, const Vector3& modelPosition, const Quaternion& orientation);
    // Null restores the default: through the current item store, else by moving the model.
    static void setItemMover(ItemMover mover);

    // object: the item's collision object (null for none); map: for the water level.
    ItemPhysicsBody(Item* item, CollisionObject* object, const GameMap* map);
    ~ItemPhysicsBody();
    ItemPhysicsBody(const ItemPhysicsBody&) = delete;
    ItemPhysicsBody& operator=(const ItemPhysicsBody&) = delete;

    // Advances the body in steps of at most 0.2 s; false when its motion has ended.
    bool step(float seconds);
    void applyVelocityChange(const Vector3& delta, const Vector3& point);
    // Inverse mass and inertia again after the fields were read back.
    void afterLoad();
    // The contacts of the body's box with its pairs' meshes at the current pose.
    void findContacts();
    const std::vector<Contact>& contacts() const { return contacts_; }
    void clearContacts() { contacts_.clear(); }
    Item* getItem() const { return item.get(); }
    // The collision object's body link is cleared and the object forgotten.
    void detach();
    CollisionObject* object() const { return object_; }

    ItemHandle item;
    // World centre of mass.
    Vector3 centre;
    Quaternion orientation;
    Vector3 velocity;
    Vector3 angularMomentum;
    Vector3 angularVelocity;
    std::int32_t waterLevel = 0;
    float blockedTime = 0.0f;
    // Seconds of a step too short to sweep, taken with the next one.
    float carriedTime = 0.0f;
    // Where the body was when it last covered sqrt(2) units, and the seconds since then not yet
    // counted as nearly still (less than one rule frame).
    Vector3 slowAnchor;
    float slowTime = 0.0f;
    float mass = 1.0f;
    float inverseMass = 1.0f;
    Matrix34 inverseInertiaBody;
    Matrix34 inverseInertiaWorld;
    Vector3 corners[8];
    const GameMap* map = nullptr;

    // 627.2 units/s^2; 102.4 on wrapping maps during play (set by the game).
    static float gravity;

private:
    Vector3 acceleration(float h);
    void predict(const Vector3& a, float h, Vector3& newCentre, Quaternion& newOrientation) const;
    void commit(const Vector3& newCentre, Quaternion newOrientation, float h);
    // After a commit of h seconds (moved: its pose was free): a body that has not covered sqrt(2)
    // units in a rule frame is nearly still: blockedTime grows, momentum and velocity halve.
    void notePace(float h, bool moved);
    // The model position that puts the centre at c with orientation q.
    Vector3 modelPositionFor(const Vector3& c, const Quaternion& q) const;
    Vector3 centreFor(const Vector3& modelPosition, const Quaternion& q) const;
    // Moves the object toward the model pose: true when it got there; otherwise target, q and time
    // describe the furthest free pose on the way.
    bool sweepToPose(Vector3& target, Quaternion& q, float& time, float minimumStep);
    // True when the contacts with upward normals surround the centre.
    bool restsOnContacts() const;
    void collidePair(CollisionPair& pair);
    void refreshWaterLevel();
    void rebuildWorldInertia();
    float submerged(float lift) const;

    CollisionObject* object_ = nullptr;
    std::vector<Contact> contacts_;
};

// The inverse of the inertia of a box of that mass; a degenerate box leaves out's matrix alone.
void boxInverseInertia(Matrix34& out, const Vector3& minimum, const Vector3& maximum, float mass);
// boxInverseInertia over the bounds of a mesh.
void boxInverseInertia(Matrix34& out, const MeshBuffer& mesh, float mass);
// True when point lies behind or on every plane of a convex set.
bool behindAllPlanes(const Vector3& point, std::span<const Plane> planes);
// R x inertia x R^T with the rotation part of model.
Matrix34 rotateInertia(const Matrix34& inertia, const Matrix34& model);
