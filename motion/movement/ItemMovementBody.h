#pragma once
// A movement controller's body over a world item of the current map's store: the item is reached
// through its handle each time (its record may move), its model and collision object through its
// fast-area entry. The visible model moving moves the item through the store, so its cell, its
// contacts and what is saved follow it; the collision object takes the cylinder position.

#include "motion/movement/CollisionMovementBody.h"

class GameMap;
class Item;
class MapItemStore;
class FastAreaEntry;

class ItemMovementBody : public CollisionMovementBody {
public:
    explicit ItemMovementBody(Item* item);

    ItemHandle handle() const override { return handle_; }
    bool inFastArea() const override;
    bool isSolid() const override;
    std::int32_t baseType() const override;
    Vector3 position() const override;
    float heading() const override;
    void cylinder(float& radius, float& height) const override;
    void setCollisionCylinder(float radius, float height) override;
    void setCollisionPosition(const Vector3& point, bool update, bool contacts) override;
    // The collision object's floor; the terrain under the point while the item has no object.
    float findFloor(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& flags) override;
    float terrainHeight(float x, float y) override;
    float waterHeight(float x, float y) const override;
    std::int16_t surfaceKind(float x, float y) const override;
    Vector3 wrap(const Vector3& point) const override;
    void moveModel(const Vector3& position) override;
    void setOrientation(const Quaternion& orientation) override;
    Element* element() const override;
    QOAnimCon* animController() const override;
    bool offScreen() const override;

protected:
    CollisionObject* collisionObject() const override;

private:
    // The live item while it lies in the current map's store, else null.
    Item* item() const;
    FastAreaEntry* entry() const;
    GameMap* map() const;

    ItemHandle handle_;
};
