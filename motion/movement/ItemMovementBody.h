#pragma once
// A movement controller's body over a world item of the current map's store: the item is reached
// through its handle each time (its record may move), its model and collision object through its
// fast-area entry. The visible model moving moves the item through the store, so its cell, its
// contacts and what is saved follow it; the collision object takes the cylinder position. Its
// shadow is an item of its own on the same map, made, moved and destroyed through the store.

#include "motion/movement/CollisionMovementBody.h"

class GameMap;
class Item;
class MapItemStore;
class FastAreaEntry;

class ItemMovementBody : public CollisionMovementBody {
public:
    explicit ItemMovementBody(Item* item);

    // The shadow item's type, its strength property and the strength it is made with.
    static constexpr int ShadowType = 4981;
    static constexpr int ShadowStrengthProperty = 32;
    static constexpr int ShadowStartStrength = 64;

    ItemHandle handle() const override { return handle_; }
    // An NPC body's home: the one its item keeps, else its NPC record's position. Other items have
    // none (the records they share are no one's home).
    bool homePosition(Vector3& home) const override;
    bool inFastArea() const override;
    // In the fast area, in a loaded cell whose physics is active.
    bool inActiveCells() const override;
    bool isSolid() const override;
    // Item flag 0x100000 (the item spans cells).
    bool neverCachedIn() const override;
    std::int32_t baseType() const override;
    const char* npcName() const override;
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
    bool hasCellAt(float x, float y) const override;
    void moveModel(const Vector3& position) override;
    void setOrientation(const Quaternion& orientation) override;
    Element* element() const override;
    QOAnimCon* animController() const override;
    bool offScreen() const override;
    // An item of ShadowType at the point, translucent (item flag 0x1000) at ShadowStartStrength,
    // scaled (scale, scale, 1) once shown; the empty handle when it cannot be made.
    ItemHandle createShadow(const Vector3& at, float scale) override;
    void placeShadow(const ItemHandle& shadow, const Vector3& at, int strength) override;
    void destroyShadow(const ItemHandle& shadow) override;

protected:
    CollisionObject* collisionObject() const override;

private:
    // The live item while it lies in the current map's store, else null.
    Item* item() const;
    FastAreaEntry* entry() const;
    GameMap* map() const;

    ItemHandle handle_;
};
