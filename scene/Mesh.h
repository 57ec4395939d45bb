#pragma once
// A drawable mesh over a mesh buffer. The buffer is borrowed: the mesh never frees it.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Vector3.h"

class MeshBuffer;

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Uses buffer (borrowed, may be null) as this mesh's geometry.
    void initFromBuffer(MeshBuffer* buffer) { buffer_ = buffer; }
    MeshBuffer* buffer() const { return buffer_; }

    // The faces that mark attachment places: three corners (indexes into the vertex lists), an
    // attach kind and an attach class. Model-space vertexes are the face records' corner points;
    // world-space vertexes are their transformed copies (ElementInstance::transformMesh).
    struct Face {
        std::array<int, 3> vertex{};
        std::uint8_t attachKind = 0;
        std::uint8_t attachClass = 0;
    };
    std::vector<Face> faces;
    std::vector<Vector3> modelVertices;
    std::vector<Vector3> worldVertices;
    // A face's corner i in model space or world space; (0, 0, 0) for an index outside the lists.
    Vector3 modelCorner(const Face& face, int i) const;
    Vector3 worldCorner(const Face& face, int i) const;

private:
    MeshBuffer* buffer_ = nullptr;
};
