#pragma once
// What the animation controller and its joint limits need of a model's node tree. Nodes are
// addressed by their index in the model's flat order (the root first, then depth-first pre-order),
// so a pose is written without walking the tree's own links.

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstdint>

class Item;
class QOAnimCon;

class AnimatedModel {
public:
    // The node flag that keeps the controller's hands off a node.
    static constexpr std::uint32_t NodeNotPosed = 0x8;

    virtual ~AnimatedModel() = default;

    // The item record the model shows, or null; valid for the current operation only.
    virtual Item* item() const = 0;

    virtual int nodeCount() const = 0;
    // -1 for the root.
    virtual int parent(int node) const = 0;
    // Registry number of the node's name.
    virtual std::int32_t bone(int node) const = 0;
    // Attachment instance number, 0 for the model's own nodes.
    virtual std::int32_t instance(int node) const = 0;
    virtual std::uint32_t nodeFlags(int node) const = 0;
    virtual Quaternion bindOrientation(int node) const = 0;
    virtual Vector3 bindPosition(int node) const = 0;
    virtual Quaternion orientation(int node) const = 0;
    // The node's place in its parent's space: its bind position unless a pose moved it.
    virtual Vector3 position(int node) const = 0;
    virtual void setOrientation(int node, const Quaternion& orientation) = 0;
    virtual void setPosition(int node, const Vector3& position) = 0;
    // The first node of the bone among the model's own nodes (instance 0), or -1.
    virtual int findNode(std::int32_t bone) const = 0;

    // The model's world matrices when they are stale.
    virtual void updateMatrix() = 0;
    // Recomputes the node's world transform from its parent's (the model's, for the root).
    virtual void updateNodeTransform(int node) = 0;
    // World space into the node's space.
    virtual Matrix34 worldToNode(int node) const = 0;
    // The node transforms changed; matrices and meshes follow at the next update.
    virtual void poseChanged() = 0;

    // The controller the model names as its own (the head of a slave chain), or null.
    virtual QOAnimCon* animController() const = 0;
    virtual void setAnimController(QOAnimCon* controller) = 0;
};
