#pragma once
// What item placement asks of the collision layer for a shown item's body (an opaque pointer of
// the physics system): sweeps, fit tests at a pose, the support below, excluded pairs and rider
// links to moving supports. The physics system installs them; while none are installed sweeps
// find nothing in the way, fit tests pass and nothing is found below.

class Item;
class Quaternion;
class Vector3;

struct ItemBodyOps {
    // The free fraction of from..to for the body's volume plus margin (1: nothing hit); stop gets
    // the point reached. With record, touched items get contact records.
    float (*sweep)(void* body, const Vector3& from, const Vector3& to, float margin, bool record, Vector3& stop) = nullptr;
    // Whether the body fits at the pose (with fromCentre the point is where its centre goes); the
    // pose is restored afterwards.
    bool (*fitsAt)(void* body, const Vector3& point, const Quaternion& orientation, bool fromCentre, bool record) = nullptr;
    // The body's centre.
    Vector3 (*centre)(void* body) = nullptr;
    // The number of the body's contact records.
    int (*contactCount)(void* body) = nullptr;
    // The item whose body supports this one lowered by depth, or null.
    Item* (*probeBelow)(void* body, float depth) = nullptr;
    // As probeBelow, and a support the body holds no contact record of gets a touching one, for
    // the next contact pass to announce.
    Item* (*touchSupport)(void* body, float depth) = nullptr;
    // The pair of the two bodies never collides again.
    void (*ignorePair)(void* a, void* b) = nullptr;
    // Seats rider on the moving support whose platform is support, or on the support that carries
    // support; false when there is neither (true when one took or refused the rider).
    bool (*addRider)(Item* support, Item* rider) = nullptr;
    // Queues an item whose ride link (property 79) names a support of the base type carrying the
    // tag; it is seated on it at the next moving-support update.
    void (*queueRiderLink)(int baseType, int tag, Item* item) = nullptr;
    // Whether a model of the appearance fits at the pose (the item itself left out of the world).
    bool (*canPlace)(int appearance, const Vector3& position, const Quaternion& orientation) = nullptr;
    // Before a fit test: a body not yet positioned (bit 0x1 clear) takes bits 0x20081.
    void (*prepareFit)(void* body) = nullptr;
    // A body not yet positioned is made ready at position: zero velocity, bit 0x1, its end points
    // re-sorted, its bounds at position and its contacts refreshed.
    void (*settle)(void* body, const Vector3& position) = nullptr;
    // The item named by the body's motion record, or null (no record, or its item is gone).
    Item* (*motionItem)(void* body) = nullptr;
    // The region value of from's motion record goes into to's, which is made at rest when missing;
    // false when from has no record or to cannot have one.
    bool (*copyRegion)(void* to, void* from) = nullptr;

    static ItemBodyOps& get();
};
