#pragma once
// A node of an element's tree: its local place and turn under its parent, its children (owned),
// the mesh it draws (owned), its flags and name number, and its world transform.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/Mesh.h"

class Element;

class ElementInstance {
public:
    // Node flags.
    static constexpr std::uint32_t FlagWorldMesh = 0x1;     // world-space vertices wanted
    static constexpr std::uint32_t FlagNoCollision = 0x100; // never a collision node
    static constexpr std::uint32_t FlagTransformMesh = 0x200;

    ElementInstance() = default;
    virtual ~ElementInstance();
    ElementInstance(const ElementInstance&) = delete;
    ElementInstance& operator=(const ElementInstance&) = delete;

    void setMesh(std::unique_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    Mesh* mesh() const { return mesh_.get(); }

    // Appends an owned child; answers it.
    ElementInstance* addChild(std::unique_ptr<ElementInstance> child);
    const std::vector<std::unique_ptr<ElementInstance>>& children() const { return children_; }
    ElementInstance* parent() const { return parent_; }

    // The local turn and place; setting either marks the world transform stale.
    const Quaternion& getOrientation() const { return orientation_; }
    void setOrientation(const Quaternion& orientation);
    const Vector3& getPosition() const { return position_; }
    void setPosition(const Vector3& position);
    bool isTransformStale() const { return transformStale_; }
    void invalidateTransform() { transformStale_ = true; }

    // A model-space point of this node in the world, under the element's pose.
    Vector3 toWorld(const Vector3& point) const;
    // The mesh's world-space vertexes from its model-space ones; the transform is fresh after.
    void transformMesh();

    // The element the tree belongs to; set by Element::setRoot for the whole tree.
    Element* element = nullptr;
    // This node, then its subtree depth first.
    void forEach(const std::function<void(ElementInstance&)>& visit);

    std::uint32_t flags = 0;
    // The node's name in the name registry, -1 for none.
    int nameNumber = -1;
    // Local to world, from the local turn and place under the parent's (the element's pose for the
    // root); rebuilt by Element::updateTransforms.
    Matrix34 world;

private:
    std::unique_ptr<Mesh> mesh_;
    std::vector<std::unique_ptr<ElementInstance>> children_;
    ElementInstance* parent_ = nullptr;
    Quaternion orientation_;
    Vector3 position_;
    bool transformStale_ = true;
};
