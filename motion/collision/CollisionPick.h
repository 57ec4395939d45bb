#pragma once
// A pick probe through the collision world: the point a probe of radius moved from from toward to
// reaches, the model of the first object it stopped against, and in the pick's third and fourth
// words the name id and attachment instance number of the model's node that was hit (0 when the
// shape has no node of its own).

#include <cstdint>

#include "scene/CameraWorld.h"

class CollisionWorld;

void pickThroughCollision(CollisionWorld& world, const Vector3& from, const Vector3& to, float radius,
                          std::uint32_t mask, CameraWorld::Pick& result);
