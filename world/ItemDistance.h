#pragma once
// The distance of a point from an item on whole world units: the item's integer world position
// minus the point truncated to a WorldPoint, x and y as 32-bit and z as 16-bit differences. A point
// at (10.9, 0, 0) is 10 from an item at the origin.

class Item;
class Vector3;
class WorldPoint;

float distanceFromItem(const Item* item, const Vector3& point);
// The same from an integer world position.
float distanceFromPosition(const WorldPoint& position, const Vector3& point);
