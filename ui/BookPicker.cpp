/*
 * Finds which texel of a model's triangles lies under a screen point. rayThrough() turns the point
 * into a direction from the origin, and pick() tests that ray against the triangles in their given
 * order, so their order decides which hit is kept.
 */
#include "ui/BookPicker.h"

#include <cmath>

#include "ui/JournalBook.h"

namespace {

bool answersAtOnce(int texture)
{
    return texture == JournalBook::LeftPage || texture == JournalBook::RightPage || texture == JournalBook::ContentsTab ||
           texture == JournalBook::SinglePage || texture == JournalBook::MerchantButton;
}

// The texel of the point where the ray meets the triangle, or false when it misses.
bool hitTriangle(const Vector3& direction, const BookTriangle& t, float& su, float& sv)
{
    // n is the face normal, not normalised. Zero length means a degenerate triangle, and a zero
    // dot product a ray parallel to its plane.
    const Vector3 n = (t.corner[1] - t.corner[0]).cross(t.corner[2] - t.corner[0]);
    const float facing = n.dot(direction);
    if (n.lengthSquared() == 0.0f || facing == 0.0f)
        return false;
    // The ray starts at the origin: P = direction x (n . p0) / (n . direction).
    const Vector3 p = direction * (n.dot(t.corner[0]) / facing);
    su = sv = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const Vector3& a = t.corner[k];
        const Vector3& b = t.corner[(k + 1) % 3];
        const int c = (k + 2) % 3;
        // e lies in the triangle's plane and points inward from edge a-b, whichever way the
        // corners wind, since n follows the same winding. A negative dot product therefore puts p
        // outside.
        const Vector3 e = n.cross(b - a);
        if (e.dot(p - a) < 0.0f)
            return false;
        const float length = e.length();
        if (length <= 0.0f)
            continue;
        const Vector3 unit = e / length;
        const float height = unit.dot(t.corner[c] - a);
        if (height == 0.0f)
            return false;
        // The weight of corner c, opposite the edge: 0 on the edge, 1 at c.
        const float w = unit.dot(p - a) / height;
        su += w * t.u[c];
        sv += w * t.v[c];
    }
    return true;
}

} // namespace

Vector3 BookPicker::rayThrough(int x, int y, float centreX, float centreY, float focal)
{
    // Depth runs along y and height along z, so the downward screen y is subtracted.
    Vector3 direction(float(x) - centreX, focal, centreY - float(y));
    direction.normalize();
    return direction;
}

bool BookPicker::pick(const Vector3& direction, std::span<const BookTriangle> triangles, BookPick& hit)
{
    hit = BookPick{};
    bool found = false;
    for (const BookTriangle& t : triangles) {
        float su = 0.0f;
        float sv = 0.0f;
        if (!hitTriangle(direction, t, su, sv))
            continue;
        found = true;
        hit.texture = t.texture;
        hit.u = int(std::trunc(su * 256.0f));
        hit.v = int(std::trunc(sv * 256.0f));
        if (answersAtOnce(t.texture))
            return true;
    }
    return found;
}
