#pragma once
// A pick probe through the collision world: the point a probe of radius moved from from toward to
// reaches, and the model of the first object it stopped against.

#include <cstdint>

#include "scene/CameraWorld.h"

class CollisionWorld;

void pickThroughCollision(CollisionWorld& world, const Vector3& from, const Vector3& to, float radius,
                          std::uint32_t mask, CameraWorld::Pick& result);
