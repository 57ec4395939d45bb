#pragma once
// What a back end's direct mesh path reads of one node's current mesh: the vertices projected
// this frame (screen x, depth, screen y), the mesh's bounding box in node space with the node's
// transform to camera space, the eye in node space, and the triangles in runs of one material.
// The scene fills one for each node it draws.

#include <cstdint>

#include "core/Matrix34.h"
#include "core/Plane.h"
#include "core/Vector3.h"

struct Material;

struct DirectMeshCorner {
    int vertex = 0;                        // index of its projected vertex
    std::uint8_t colour[4] = {255, 255, 255, 255}; // lit red, green, blue and alpha
    std::uint8_t highlight[3] = {0, 0, 0};
    float u = 0.0f;
    float v = 0.0f;
};

struct DirectMeshTriangle {
    static constexpr std::uint32_t NeverDrawn = 0x8;
    static constexpr std::uint32_t DoubleSided = 0x400;

    std::uint32_t faceFlags = 0;
    Plane plane;            // in node space
    bool highlight = false; // also drawn into the overbright pass
    DirectMeshCorner corners[3];
};

class DirectMesh {
public:
    virtual ~DirectMesh() = default;

    virtual int vertexCount() const = 0;
    // Screen x, depth and screen y of vertex i.
    virtual Vector3 projected(int i) const = 0;
    // Material groups in drawing order; each material names its run of triangles.
    virtual int groupCount() const = 0;
    virtual Material& groupMaterial(int group) = 0;
    virtual int triangleCount() const = 0;
    // False when triangle i cannot be drawn (a damaged index); out is then not used.
    virtual bool triangle(int i, DirectMeshTriangle& out) const = 0;

    Vector3 boxMinimum;
    Vector3 boxMaximum;
    Matrix34 nodeToCamera;
    Vector3 eye;        // the eye in node space
    int drawFlags = 64; // the view's draw flags for this element: 0x20 limits at the far distance
};
