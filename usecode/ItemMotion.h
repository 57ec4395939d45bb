#pragma once
// Small item-motion helpers of the usecode behaviours.

#include "core/Quaternion.h"
#include "core/Vector3.h"

// The orientation that turns a model's forward axis onto the direction: a turn about z by
// atan2(-x, y) + pi, then about -x by the direction's elevation.
Quaternion quaternionFromDirection(const Vector3& direction);
// The current map's terrain height and water-surface height at a point.
int terrainHeightAt(int x, int y);
float waterHeightAt(float x, float y);
// True when the current map's terrain flag word masked with 3 is 1.
bool isCurrentMapMode1();
