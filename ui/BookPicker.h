#pragma once
// Picks the texel of a book model under a ray from the origin of the interface space: the ray is
// tested against each triangle of the model, and the barycentric weights of the point it meets
// interpolate the corners' texture coordinates, scaled by 256 and truncated (a coordinate of 1.0
// gives 256).

#include <span>

#include "core/Vector3.h"
#include "ui/BookModel.h"

struct BookTriangle {
    Vector3 corner[3];
    float u[3] = {0.0f, 0.0f, 0.0f};
    float v[3] = {0.0f, 0.0f, 0.0f};
    int texture = -1;  // loaded texture number of its material
};

class BookPicker {
public:
    // The direction of the ray through screen point (x, y) for a view with that centre and focal
    // length (normalised).
    static Vector3 rayThrough(int x, int y, float centreX, float centreY, float focal);
    // The last triangle hit, stopping at the first hit on a page texture (left, right, single
    // page, contents tab, merchant button). A point on an edge counts as inside; degenerate
    // triangles are skipped.
    static bool pick(const Vector3& direction, std::span<const BookTriangle> triangles, BookPick& hit);
};
