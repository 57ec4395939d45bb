#pragma once
// The stop point of a point-sized probe moved from from to to through the collision world.

#include <cstdint>

#include "core/Vector3.h"

class CollisionWorld;

// Activates the fast-area cells the segment spans, sweeps a temporary overlap box (paired with
// everything around from) with margin and flags | 0x8 (| 0x100 on a wrapping map), removes it
// and answers the stop point.
Vector3 traceMovement(CollisionWorld& world, const Vector3& from, const Vector3& to, float margin, std::uint32_t flags);
