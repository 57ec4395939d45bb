#pragma once
// Every new world item passes through createItem: a record in the current map's item store, placed
// at a position with an orientation. A solid item (flag 0x2) is made only where the physics world
// says its shape fits. createItemToward looks for such a place along a line toward a target.

#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

#include <cstdint>

class Item;
class Quaternion;
class Vector3;

// Whether the shape of an item of the type and appearance fits at a pose; installed by the physics
// world. Without one every shape fits.
using ShapeFitTest = bool (*)(int type, int appearance, const Vector3& position, const Quaternion& orientation);
void setShapeFitTest(ShapeFitTest test);
bool hasShapeFitTest();

// While one lives, the fit test of new solid items leaves the item's body out: the character at
// whose feet new items are made before they are put down beside it. Main thread; scopes nest.
class CreationBeside {
public:
    explicit CreationBeside(Item* item);
    ~CreationBeside();
    CreationBeside(const CreationBeside&) = delete;
    CreationBeside& operator=(const CreationBeside&) = delete;

private:
    Item* previous_;
};
// The item of the innermost live CreationBeside, or null.
Item* creationBeside();

// A handle to the new item, or the null handle when none was made (it does not fit, no current
// store, no room).
ItemHandle createItem(int type, int appearance, const WorldPoint& position, const Quaternion& orientation,
                      std::uint32_t flags);
// As createItem, but a solid shape that does not fit moves toward target in steps of 8 units, at
// most maxSteps times; the null handle when no step fits.
ItemHandle createItemToward(int type, int appearance, const WorldPoint& position, const Quaternion& orientation,
                            const WorldPoint& target, int maxSteps, std::uint32_t flags);
void copyOrientation(Quaternion& destination, const Quaternion& source);

// createItem with the appearance word of the type: (type >> 12) << 16 | its default appearance;
// the null handle for an unknown type.
ItemHandle createItemAt(int type, const WorldPoint& position, const Quaternion& orientation, std::uint32_t flags);
// The same with the identity orientation.
ItemHandle createItemOfType(int type, const WorldPoint& position, std::uint32_t flags);
