#pragma once
// Every new world item passes through createItem: a record in the current map's item store, placed
// at a position with an orientation. A solid item (flag 0x2) is made only where the physics world
// says its shape fits. createItemToward looks for such a place along a line toward a target.

#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

#include <cstdint>

class Quaternion;
class Vector3;

// Whether the shape of an item of the type and appearance fits at a pose; installed by the physics
// world. Without one every shape fits.
using ShapeFitTest = bool (*)(int type, int appearance, const Vector3& position, const Quaternion& orientation);
void setShapeFitTest(ShapeFitTest test);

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
