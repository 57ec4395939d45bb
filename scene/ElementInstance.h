#pragma once
// A node of an element's tree: a local transform relative to its parent, a name id that bones,
// attachment points and collision boxes are found by, and a chain of meshes, one per level of
// detail. A node owns its mesh chain, its first child and its next sibling, so deleting a root
// deletes the tree.

#include <cstdint>
#include <memory>

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/Mesh.h"

class ElementInstance {
public:
    // Node flags.
    static constexpr std::uint32_t Stale = 0x1;
    static constexpr std::uint32_t Constructed = 0x2;
    static constexpr std::uint32_t CameraSpace = 0x4;
    static constexpr std::uint32_t NotPosed = 0x8;
    static constexpr std::uint32_t OwnAlpha = 0x10;
    static constexpr std::uint32_t FullBillboard = 0x20;
    static constexpr std::uint32_t ThirdBillboard = 0x40;
    static constexpr std::uint32_t UprightBillboard = 0x80;
    static constexpr std::uint32_t NoCollision = 0x100;
    static constexpr std::uint32_t TransformLevelZero = 0x200;
    static constexpr std::uint32_t PositionOnly = 0x400;
    static constexpr std::uint32_t IgnoreInheritedScale = 0x800;
    static constexpr std::uint32_t BillboardFlags = FullBillboard | ThirdBillboard | UprightBillboard;

    ElementInstance();
    virtual ~ElementInstance();
    ElementInstance(const ElementInstance&) = delete;
    ElementInstance& operator=(const ElementInstance&) = delete;

    // A run-time mesh chain: it becomes the node's meshes and current mesh; scale (1, 1, 1), zero
    // positions, alpha 255 and no flags follow (the caller marks the node stale).
    void setMesh(std::unique_ptr<Mesh> chain);
    // The chain as loaded: current mesh, centre and radius from its first mesh, no other change.
    void setMeshChain(std::unique_ptr<Mesh> chain);
    // Exchanges the mesh chains (with their current level, centre and radius) with another node.
    void swapMeshes(ElementInstance& other);
    Mesh* mesh() const { return mesh_; }
    Mesh* meshes() const { return meshes_.get(); }
    // Makes level n of the chain current (none when the chain is shorter).
    void selectLevel(int n);

    void setPosition(const Vector3& p);
    const Vector3& getPosition() const { return localPosition; }
    void setOrientation(const Quaternion& q);
    const Quaternion& getOrientation() const { return localOrientation; }
    void setScale(const Vector3& s);
    const Vector3& getScale() const { return scale; }
    // Local position and orientation that put the node at the world transform under a parent
    // whose world transform is given (the rotation is taken without its scale), and the scale;
    // the node is marked stale.
    void placeUnder(const Matrix34& parentWorld, const Matrix34& world, const Vector3& s);
    // The stored position; logs when the node is stale.
    const Vector3& getWorldPosition() const;
    const Vector3& getWorldCentre() const { return worldCentre; }
    const Vector3& getLocalCentre() const { return localCentre; }
    void setAlpha(int own, int parentAlpha);
    int getAlpha() const { return alpha; }
    void markStale();
    // Brings the world positions of the current mesh's vertices up to date (once per update).
    void transformMesh();
    // Links the node and its subtree in pre-order through threadNext and returns the node.
    ElementInstance* threadSubtree();
    // The first node of the sibling chain from start and their subtrees (depth first) whose name id
    // and instance match; null when none.
    static ElementInstance* findInChain(ElementInstance* start, std::int32_t nameId, std::uint32_t instance);

    // Hands inherited scale s down: this node, its children (× maxScale) and its following
    // siblings (s).
    void propagateScale(float s);
    void updateScaledRadius() { scaledRadius = radius * inheritedScale * maxScale; }
    // World transforms of this node and its sibling chain and their subtrees, recomputing the
    // stale and billboard nodes. eye: the view's eye, or null without a view.
    void updateWorldTransforms(const Matrix34& parentInverse, const Matrix34& parentInverseRotation,
                               const Matrix34& parentWorld, const Vector3* eye);

    // Recomputes this node alone from its parent's matrices (the element's for the root);
    // billboards are left as they are. The caller tells the node's element (nodeRefreshed).
    void updateFrom(const Matrix34& parentInverseRotation, const Matrix34& parentWorld)
    {
        updateOne(parentInverseRotation, parentWorld, nullptr);
    }

    // Tree links; firstChild and nextSibling are owned.
    ElementInstance* parent = nullptr;
    ElementInstance* firstChild = nullptr;
    ElementInstance* nextSibling = nullptr;
    ElementInstance* flatNext = nullptr;
    ElementInstance* threadNext = nullptr;
    ElementInstance* threadPrevious = nullptr;

    Matrix34 worldTransform;
    Matrix34 inverseWorld;
    Matrix34 inverseRotation;
    std::int32_t nameId = 0;
    std::int32_t parentNameId = 0;
    std::uint32_t instance = 0;
    int alpha = 255;
    float scaledRadius = 0.0f;
    std::uint32_t flags = 3;
    Vector3 localPosition;
    Vector3 bindPosition;
    Vector3 worldPosition;
    Quaternion localOrientation;
    Quaternion bindOrientation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    float maxScale = 1.0f;
    float inheritedScale = 1.0f;
    bool meshTransformed = false;
    Vector3 localCentre;
    Vector3 worldCentre;
    float radius = 0.0f;

private:
    void updateOne(const Matrix34& parentInverseRotation, const Matrix34& parentWorld, const Vector3* eye);

    Mesh* mesh_ = nullptr;
    std::unique_ptr<Mesh> meshes_;
};
