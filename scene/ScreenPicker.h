#pragma once
// Casts rays from screen points through the camera: a probe is swept from the eye along the ray
// through the screen point to the far clip distance, and what it reached is kept.

#include <cstdint>

#include "core/Vector3.h"
#include "core/WorldPoint.h"

class CameraController;
class Element;
class Item;

class ScreenPicker {
public:
    explicit ScreenPicker(CameraController* camera) : camera_(camera) {}

    CameraController* camera() const { return camera_; }

    // The ray through screen point (x, y) swept from the eye to the far clip distance with radius
    // 8 (1 outside play) and the mask plus 0x8 (and 0x100 on dungeon maps). Keeps the hit point,
    // object and two further hit words (the hit node's name id and attachment instance number);
    // answers the hit object or null.
    Element* pickRay(int x, int y, std::uint32_t flags, std::uint32_t mask);
    // The hit point of the ray (the camera target's when nothing is hit); item takes the hit
    // object's item (null without one) when given.
    WorldPoint pickWorldPoint(int x, int y, Item** item);
    // The same point in tiles of 128 units: truncated and rounded to the nearest tile; height takes
    // its z. Each output may be null.
    void pickTile(int x, int y, float* height, int* tileX, int* tileY, int* roundedTileX, int* roundedTileY);
    // The screen ray met with the horizontal plane at height (or the ground height under the view's
    // target); false when the ray runs parallel to it or away from it.
    bool screenToPlane(int x, int y, float height, Vector3& point) const;
    bool screenToGround(int x, int y, Vector3& point) const;

    // The unit direction from the eye through screen point (x, y).
    Vector3 rayDirection(int x, int y) const;

    Vector3 hitPoint;
    Element* hitObject = nullptr;
    std::int32_t hitA = 0;
    std::int32_t hitB = 0;

private:
    CameraController* camera_;
};
