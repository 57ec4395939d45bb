#pragma once
// Small item-motion helpers of the usecode behaviours.

#include "core/Quaternion.h"
#include "core/Vector3.h"

// The orientation that turns a model's forward axis onto the direction: a turn about z by
// atan2(-x, y) + pi, then about -x by the direction's elevation.
Quaternion quaternionFromDirection(const Vector3& direction);
class Item;

// Whether the fast-area cell under (x, y) is loaded; on a wrapping map the point is folded into the
// map first. False while no fast area is bound.
bool isFastAreaCell(int x, int y);
// Puts the item's movement controller at the point with the heading, or with its own current
// heading when takeHeading is set. False when the item has no controller or the controller refuses.
bool teleportCreature(Item* item, const Vector3& point, bool takeHeading, float heading);
// The current map's terrain height and water-surface height at a point.
int terrainHeightAt(int x, int y);
float waterHeightAt(float x, float y);
// True when the current map's terrain flag word masked with 3 is 1.
bool isCurrentMapMode1();
