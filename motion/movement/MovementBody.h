#pragma once
// What a movement controller needs of the item it moves and of the world around it: whether the
// item is present, its cylinder, the floor and water under a point, and where its model goes. The
// game binds an implementation over its items, elements and collision world; tests bind their own.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <cstdint>

class Element;
class QOAnimCon;

class MovementBody {
public:
    static constexpr float NoFloor = 3.4028235e38f;
    // The water height where there is no map.
    static constexpr float NoWater = -100000.0f;
    // The floor flag for a floor that is a character.
    static constexpr std::uint32_t FloorIsNpc = 0x1;

    virtual ~MovementBody() = default;

    // The home position of the item's NPC record; false without one.
    virtual bool homePosition(Vector3& home) const = 0;
    // The item's handle; an empty handle when the body stands for no item record.
    virtual ItemHandle handle() const = 0;
    // The item exists and lies in the fast area.
    virtual bool inFastArea() const = 0;
    // The item lies in the active cells of the fast area.
    virtual bool inActiveCells() const = 0;
    // Item flag 0x2.
    virtual bool isSolid() const = 0;
    // Item flag 0x100000: never searched for a free spot when cached in.
    virtual bool neverCachedIn() const = 0;
    // The base type of the item's type (0 for the avatar).
    virtual std::int32_t baseType() const = 0;
    // The NPC-record name of the item, or null.
    virtual const char* npcName() const = 0;
    virtual Vector3 position() const = 0;
    // Rotation of the item's orientation about Z.
    virtual float heading() const = 0;
    // Cylinder radius and height of the model's element.
    virtual void cylinder(float& radius, float& height) const = 0;
    // Writes the scaled cylinder to the element's collision radius and height.
    virtual void setCollisionCylinder(float radius, float height) = 0;

    // Moves the collision object to point (update) and refreshes its contacts (contacts).
    virtual void setCollisionPosition(const Vector3& point, bool update, bool contacts) = 0;
    // The floor under the cylinder standing at point, NoFloor when the cells under it are not
    // loaded; slope is the floor's steepness (rise per unit, never negative, so downhill ground
    // slides too); flags gets FloorIsNpc for a floor that is a character.
    virtual float findFloor(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& flags) = 0;
    // The terrain height at x, y (used when the controller starts without valid ground).
    virtual float terrainHeight(float x, float y) = 0;
    // The map's water surface at x, y with its waves.
    virtual float waterHeight(float x, float y) const = 0;
    // The map's cell attribute at x, y (0 to 3).
    virtual std::int16_t surfaceKind(float x, float y) const = 0;
    // Wraps a point into the map.
    virtual Vector3 wrap(const Vector3& point) const = 0;
    // The fast-area cell under x, y is loaded.
    virtual bool hasCellAt(float x, float y) const = 0;

    // The visible model and the item move to position.
    virtual void moveModel(const Vector3& position) = 0;
    virtual void setOrientation(const Quaternion& orientation) = 0;
    // The item's Element, or null while it has none.
    virtual Element* element() const = 0;
    // The model's animation controller, or null.
    virtual QOAnimCon* animController() const = 0;
    // Element flag 0x2000: the model was not drawn last frame.
    virtual bool offScreen() const = 0;

    // The shadow item under the body: created at a point with a scale (an empty handle when none
    // can be made), moved with its strength property, destroyed.
    virtual ItemHandle createShadow(const Vector3& at, float scale) = 0;
    virtual void placeShadow(const ItemHandle& shadow, const Vector3& at, int strength) = 0;
    virtual void destroyShadow(const ItemHandle& shadow) = 0;
};
