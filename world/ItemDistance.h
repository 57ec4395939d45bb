#pragma once
// The distance of a point from an item on whole world units: the item's integer world position
// minus the point truncated to a WorldPoint, x and y as 32-bit and z as 16-bit differences. A point
// at (10.9, 0, 0) is 10 from an item at the origin.

class Item;
class Vector3;

float distanceFromItem(const Item* item, const Vector3& point);
