/*
 * Moves, tests, intersects and grows integer rectangles in place. Apart from normalize, the
 * methods rely on left <= right and top <= bottom and do not reorder edges passed in reversed.
 */
#include "core/Rect.h"

#include <algorithm>
#include <utility>

void Rect::moveTo(std::int32_t x, std::int32_t y)
{
    // The far edges come first, while left and top still hold the old position that gives the
    // size.
    right = x + (right - left);
    bottom = y + (bottom - top);
    left = x;
    top = y;
}

void Rect::offset(std::int32_t dx, std::int32_t dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

bool Rect::contains(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const
{
    return l >= left && l <= right && t >= top && t <= bottom && r >= left && r <= right && b >= top &&
           b <= bottom;
}

int Rect::clip(const Rect& other)
{
    int moved = 0;
    if (other.left > left) {
        left = other.left;
        ++moved;
    }
    if (other.top > top) {
        top = other.top;
        ++moved;
    }
    if (other.right < right) {
        right = other.right;
        ++moved;
    }
    if (other.bottom < bottom) {
        bottom = other.bottom;
        ++moved;
    }
    // Equal edges still leave one unit, so only a reversal counts as empty. Clipping x 0..10 to
    // 20..30 moves left to 20, past right, and with equal y edges answers 2.
    if (right < left || bottom < top) {
        left = top = right = bottom = 0;
        return moved + 1;
    }
    return moved;
}

bool Rect::overlaps(const Rect& other) const
{
    // Inclusive edges make 0..5 and 5..9 overlap at 5.
    return std::min(right, other.right) >= std::max(left, other.left) &&
           std::min(bottom, other.bottom) >= std::max(top, other.top);
}

void Rect::extendTo(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
}

void Rect::inflate(std::int32_t dl, std::int32_t dt, std::int32_t dr, std::int32_t db)
{
    left -= dl;
    top -= dt;
    right += dr;
    bottom += db;
}

void Rect::normalize()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}
