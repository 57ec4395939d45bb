#pragma once
// A movement controller's body over the collision world: the character's collision object and
// its model. Floors are asked of the object standing at the probed point.

#include "motion/movement/MovementBody.h"

class CollisionObject;
class Element;

class CollisionMovementBody : public MovementBody {
public:
    explicit CollisionMovementBody(CollisionObject* object);

    ItemHandle handle() const override;
    bool inFastArea() const override;
    bool isSolid() const override;
    Vector3 position() const override;
    void cylinder(float& radius, float& height) const override;
    void setCollisionCylinder(float radius, float height) override;
    void setCollisionPosition(const Vector3& point, bool update, bool contacts) override;
    // The collision query answers the slope as an angle; the ground record keeps rise per unit.
    // A character cylinder is asked through CollisionObject::findFloorAt, which leaves the model
    // alone; any other object as findFloorByMoving asks it. Both answer alike and leave the pairs
    // alike.
    float findFloor(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& flags) override;
    // The floor asked with the model and its collision object moved to point and back: the model's
    // transforms are updated at point and again where it was.
    float findFloorByMoving(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& flags);
    void moveModel(const Vector3& position) override;
    Element* element() const override { return model(); }

protected:
    // The character's collision object, or null.
    virtual CollisionObject* collisionObject() const { return object_; }
    Element* model() const;

private:
    CollisionObject* object_;
};
