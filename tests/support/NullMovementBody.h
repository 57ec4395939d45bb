#pragma once
// Movement bodies for tests to derive from. NullBodyWorld gives a body the answers of no world
// around it: no NPC record (no home, no name, base type 0), heading 0, a flat map at height 0 with
// no water, surface kind 0 and no wrapping, every cell loaded, no model, no animation controller, always on screen,
// active wherever it is in the fast area, and no shadow. NullMovementBody is that over a body with
// no item record and no collision cylinder to write; a test's body answers its presence, position,
// cylinder, floor and model. NullCollisionBody is that over the collision world's body.

#include "motion/movement/CollisionMovementBody.h"
#include "motion/movement/MovementBody.h"

template <class Body>
class NullBodyWorld : public Body {
public:
    using Body::Body;

    bool homePosition(Vector3&) const override { return false; }
    bool inActiveCells() const override { return this->inFastArea(); }
    bool neverCachedIn() const override { return false; }
    std::int32_t baseType() const override { return 0; }
    const char* npcName() const override { return nullptr; }
    float heading() const override { return 0.0f; }
    float terrainHeight(float, float) override { return 0.0f; }
    float waterHeight(float, float) const override { return MovementBody::NoWater; }
    std::int16_t surfaceKind(float, float) const override { return 0; }
    Vector3 wrap(const Vector3& point) const override { return point; }
    bool hasCellAt(float, float) const override { return true; }
    void setOrientation(const Quaternion&) override {}
    QOAnimCon* animController() const override { return nullptr; }
    bool offScreen() const override { return false; }
    ItemHandle createShadow(const Vector3&, float) override { return ItemHandle(); }
    void placeShadow(const ItemHandle&, const Vector3&, int) override {}
    void destroyShadow(const ItemHandle&) override {}
};

class NullMovementBody : public NullBodyWorld<MovementBody> {
public:
    ItemHandle handle() const override { return ItemHandle(); }
    void setCollisionCylinder(float, float) override {}
    Element* element() const override { return nullptr; }
};

using NullCollisionBody = NullBodyWorld<CollisionMovementBody>;
