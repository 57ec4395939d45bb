#pragma once
// What the rasterizer reads of the world view it draws for: projection, the world-to-camera
// transform (its output is x, depth, y) and the frustum planes in camera space with their normals
// pointing inside. The view owns it and keeps it current; the rasterizer reads it through the
// pointer given to setView and copies only the planes.

#include "core/Matrix34.h"
#include "core/Plane.h"

struct RasterView {
    enum PlaneIndex { Left, Right, Top, Bottom, Near, Far, Middle, PlaneCount };

    float focalX = 1.0f;
    float focalY = 1.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    Matrix34 worldToCamera;
    Plane planes[PlaneCount];
    float farClip = 5000.0f;
};
