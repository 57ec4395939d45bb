#pragma once
// Items made from their type: a new record of the type's default appearance in the current map's
// store, placed at a position with the identity orientation. No fit test is made yet.

#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

#include <cstdint>

class Quaternion;

// A handle to the new item, or the null handle when no item could be made (no current store, no
// such type, no room).
ItemHandle createItemAt(int type, const WorldPoint& position, const Quaternion& orientation, std::uint32_t flags);
// The same with the identity orientation.
ItemHandle createItemOfType(int type, const WorldPoint& position, std::uint32_t flags);
