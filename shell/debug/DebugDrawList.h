#pragma once
// The debug draw list: points, lines, rays, boxes and screen marks that the game's code files
// under a category (0 collision, 1 physics, 2 fast area, 3 wall, 4 pathfind) for drawing over the
// view. Nothing in play files primitives, so the list stays empty there.

#include <cstdint>

#include "core/Vector3.h"

class Rasterizer;
struct RasterView;

class DebugDrawList {
public:
    static constexpr std::uint32_t flagEnabled = 0x1;
    static constexpr std::uint32_t initialCategoryMask = 27; // categories 0, 1, 3 and 4
    static constexpr int AnyCategory = 32;
    static constexpr int AnyId = -1;

    enum Kind : std::int32_t { Point = 0, Line = 1, Ray = 2, Box = 3, ScreenPoint = 4, ScreenLine = 5 };

    struct Primitive {
        std::int32_t category = 0;
        std::int32_t kind = 0;
        std::int32_t id = 0;
        std::uint32_t colour = 0;   // 0xRRGGBB
        Vector3 a;
        Vector3 b;
        Primitive* next = nullptr;
    };

    DebugDrawList();
    ~DebugDrawList();
    DebugDrawList(const DebugDrawList&) = delete;
    DebugDrawList& operator=(const DebugDrawList&) = delete;

    bool isEnabled() const { return (flags_ & flagEnabled) != 0; }
    // Off frees every primitive.
    void setEnabled(bool enabled);
    // Frees every primitive.
    void clear();
    // Frees the primitives of a category (AnyCategory: all) and id (AnyId: all).
    void removeByKey(int category, int id);

    void addPoint(int category, int id, const Vector3& point, std::uint32_t colour);
    void addRay(int category, int id, const Vector3& point, const Vector3& direction, std::uint32_t colour);
    void addLine(int category, int id, const Vector3& a, const Vector3& b, std::uint32_t colour);
    void addBox(int category, int id, const Vector3& corner, const Vector3& otherCorner, std::uint32_t colour);
    void addScreenPoint(int category, int id, float x, float y, std::uint32_t colour);
    void addScreenLine(int category, int id, float x1, float y1, float x2, float y2, std::uint32_t colour);

    void setCategory(bool on, int category);
    bool isCategoryOn(int category) const;
    // The toggle commands: clears the bit when enabled and set, sets it otherwise.
    void toggleCategory(int category);

    // Draws every primitive of a shown category through the view's rasterizer. Rays are not drawn;
    // screen points are drawn in screen space.
    void draw(Rasterizer& rasterizer) const;

    static constexpr float screenLineDistance = 20.0f;
    // The world point screenLineDistance units from the camera along the view ray through the
    // screen position: where a screen line's ends are drawn.
    static Vector3 pointInFrontOfCamera(const RasterView& view, float screenX, float screenY);

    std::uint32_t categoryMask() const { return categoryMask_; }
    const Primitive* head() const { return head_; }

private:
    void push(int category, Kind kind, int id, const Vector3& a, const Vector3& b, std::uint32_t colour);

    std::uint32_t flags_ = 0;
    std::uint32_t categoryMask_ = initialCategoryMask;
    Primitive* head_ = nullptr;
};

// Published by the constructor; null while none exists.
extern DebugDrawList* debugDrawList;
