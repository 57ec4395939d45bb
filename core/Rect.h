#pragma once

#include <cstdint>

// Integer rectangle with inclusive edges: left equal to right is one unit wide.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    Rect() = default;
    Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : left(l), top(t), right(r), bottom(b) {}

    // Keeps the size.
    void moveTo(std::int32_t x, std::int32_t y);
    void offset(std::int32_t dx, std::int32_t dy);
    // True when both corners (l, t) and (r, b) lie inside, edges included.
    bool contains(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const;
    // Intersects with other and answers the number of edges that moved (0 to 4); when nothing is
    // left, all four edges become 0 and the answer is that number plus 1.
    int clip(const Rect& other);
    // True when the rectangles share at least one point.
    bool overlaps(const Rect& other) const;
    // Grows each edge outward to include the given rectangle.
    void extendTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    void inflate(std::int32_t dl, std::int32_t dt, std::int32_t dr, std::int32_t db);
    // Swaps left and right when right < left, top and bottom when bottom < top.
    void normalize();
};
