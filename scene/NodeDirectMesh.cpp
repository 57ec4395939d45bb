/*
 * Presents a node's mesh through the DirectMesh interface without copying it. The constructor
 * settles the transform and the eye for the node's space; the accessors then read vertices,
 * materials and triangles from the mesh on demand. Each triangle joins two sources: lit colours
 * from the mesh, and plane, flags and texture coordinates from the record's bytes.
 */
#include "scene/NodeDirectMesh.h"

#include <cstring>

#include "core/detail/LittleEndian.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"

namespace nodedirectmesh {

float loadF32(const std::uint8_t* p)
{
    // Copying the bits avoids reading a float through a byte pointer that may be unaligned.
    const std::uint32_t bits = detail::loadU32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace nodedirectmesh

// The node must have a mesh, and that mesh must outlive this object, which keeps a reference to
// it.
NodeDirectMesh::NodeDirectMesh(ElementInstance& node, const Matrix34& worldToCamera, const Vector3& viewEye,
                               int flags)
    : mesh_(*node.mesh())
{
    const MeshRecord& record = mesh_.record();
    boxMinimum = record.boxMinimum;
    boxMaximum = record.boxMaximum;
    if (node.flags & ElementInstance::CameraSpace) {
        nodeToCamera = node.worldTransform;
        // In camera space the eye is the origin, so the origin is what gets carried into node
        // space.
        eye = node.inverseWorld * Vector3();
    } else {
        Matrix34::multiply(worldToCamera, node.worldTransform, nodeToCamera);
        eye = node.inverseWorld * viewEye;
    }
    drawFlags = flags;
}

int NodeDirectMesh::vertexCount() const
{
    return static_cast<int>(mesh_.getVertices().size());
}

Vector3 NodeDirectMesh::projected(int i) const
{
    const MeshVertex& v = mesh_.getVertices()[std::size_t(i)];
    // Depth goes in the middle component and the screen's y in the last.
    return Vector3(v.screenX, v.depth, v.screenY);
}

int NodeDirectMesh::groupCount() const
{
    return static_cast<int>(mesh_.getMaterials().size());
}

Material& NodeDirectMesh::groupMaterial(int group)
{
    return mesh_.getMaterials()[std::size_t(group)];
}

int NodeDirectMesh::triangleCount() const
{
    return static_cast<int>(mesh_.getTriangles().size());
}

bool NodeDirectMesh::triangle(int i, DirectMeshTriangle& out) const
{
    const MeshRecord& record = mesh_.record();
    const MeshTriangle& triangle = mesh_.getTriangles()[std::size_t(i)];
    // Checked first because the record's triangle accessor does no range check; on false, out is
    // unchanged.
    if (triangle.source < 0 || triangle.source >= record.triangleCount)
        return false;
    const std::uint8_t* bytes = record.triangle(triangle.source);
    out.faceFlags = record.triangleFlags(triangle.source);
    const std::uint8_t* plane = bytes + MeshBuffer::TrianglePlane;
    out.plane = Plane(Vector3(nodedirectmesh::loadF32(plane), nodedirectmesh::loadF32(plane + 4),
                              nodedirectmesh::loadF32(plane + 8)),
                      nodedirectmesh::loadF32(bytes + MeshBuffer::TrianglePlaneDistance));
    // The first corner's flag decides for the whole triangle.
    out.highlight = triangle.corners[0].specularFlag != 0;
    for (int c = 0; c < 3; ++c) {
        const MeshCorner& corner = triangle.corners[c];
        DirectMeshCorner& to = out.corners[c];
        to.vertex = corner.vertex;
        std::memcpy(to.colour, corner.colour, 4);
        std::memcpy(to.highlight, corner.specular, 3);
        const std::uint8_t* stored = bytes + std::size_t(c) * MeshBuffer::CornerSize;
        to.u = nodedirectmesh::loadF32(stored + MeshBuffer::CornerU);
        to.v = nodedirectmesh::loadF32(stored + MeshBuffer::CornerV);
    }
    return true;
}
