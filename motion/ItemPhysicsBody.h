#pragma once
// The rigid-body record of an item that moves freely after its velocity was set, until it comes to
// rest.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

class CollisionObject;

class ItemPhysicsBody {
public:
    // The moving item; released when the item's collision object goes, and the body is then
    // dropped by the next physics tick.
    ItemHandle item;
    CollisionObject* object = nullptr;
    // World centre of mass.
    Vector3 centre;
    Quaternion orientation;
    Vector3 velocity;
    Vector3 angularMomentum;
    Vector3 angularVelocity;
    float mass = 1.0f;
};
