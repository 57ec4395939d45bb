#pragma once
// A node's current mesh as the back ends' direct mesh path reads it: the vertices the view has
// just projected, the node's transform to camera space and the eye in node space, and the mesh's
// triangles with their lit corner colours and their record's face data.

#include "render/DirectMesh.h"

class ElementInstance;
class Mesh;

class NodeDirectMesh : public DirectMesh {
public:
    // worldToCamera and eye are the view's; a camera-space node already is in camera space.
    NodeDirectMesh(ElementInstance& node, const Matrix34& worldToCamera, const Vector3& eye, int drawFlags);

    int vertexCount() const override;
    Vector3 projected(int i) const override;
    int groupCount() const override;
    Material& groupMaterial(int group) override;
    int triangleCount() const override;
    bool triangle(int i, DirectMeshTriangle& out) const override;

private:
    Mesh& mesh_;
};
