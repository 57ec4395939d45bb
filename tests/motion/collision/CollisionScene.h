#pragma once
// Models for collision tests: elements with one or more mesh nodes over meshes the scene keeps,
// and a collision world to put them in.

#include <memory>
#include <vector>

#include "core/Vector3.h"
#include "motion/collision/CollisionWorld.h"
#include "scene/Element.h"
#include "scene/MeshBuffer.h"

namespace collisiontest {

class CollisionScene {
public:
    CollisionScene();
    ~CollisionScene();

    // A mesh of the given triangles (three corners each), with planes, orders and bounds.
    MeshBuffer* mesh(const std::vector<Vector3>& corners);
    // An axis-aligned box mesh from lo to hi.
    MeshBuffer* box(const Vector3& lo, const Vector3& hi);
    // An element at position whose nodes draw the meshes (the first the root, the others its
    // children), its bounds those of all meshes.
    Element* model(const std::vector<MeshBuffer*>& meshes, const Vector3& position);
    // The same with every mesh packed into a stored record and read back as the appearance
    // archive's meshes are (no run-time buffer).
    Element* storedModel(const std::vector<MeshBuffer*>& meshes, const Vector3& position);
    // A character element: cylinder (kind 2) of radius and height standing at base.
    Element* character(float radius, float height, const Vector3& base);
    // The object of model, placed and active.
    CollisionObject* add(Element* element);

    CollisionWorld world;

private:
    std::vector<std::unique_ptr<MeshBuffer>> meshes_;
    std::vector<std::unique_ptr<Element>> elements_;
    std::vector<std::vector<std::uint8_t>> records_;
    Element* build(const std::vector<MeshBuffer*>& meshes, const Vector3& position, bool stored);
};

// The number of node's direct children.
int childCount(const ElementInstance& node);

} // namespace collisiontest
