#pragma once
// The stop point of a point-sized probe moved from from to to through the collision world.

#include <cstdint>

#include "core/Vector3.h"

class CollisionWorld;
class Element;
class ElementInstance;

// What a trace stopped against: the model and the node of it that was hit (both null when
// nothing was), and the triangle of that node's mesh (-1 for shapes without triangles).
struct TraceHit {
    Element* model = nullptr;
    ElementInstance* node = nullptr;
    int triangle = -1;
};

// Activates the fast-area cells the segment spans, sweeps a temporary overlap box (paired with
// everything around from) with margin and flags | 0x8 (| 0x100 on a wrapping map), removes it
// and answers the stop point; hit, when given, takes what the box stopped against.
Vector3 traceMovement(CollisionWorld& world, const Vector3& from, const Vector3& to, float margin, std::uint32_t flags,
                      TraceHit* hit = nullptr);
