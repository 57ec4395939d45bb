#pragma once
// A small node tree standing in for a model: nodes in flat order with their transforms, and an
// item-less model placement.

#include "motion/animation/AnimatedModel.h"

#include <vector>

class TestSkeleton : public AnimatedModel {
public:
    struct Node {
        int parent = -1;
        std::int32_t bone = 0;
        std::int32_t instance = 0;
        std::uint32_t flags = 0;
        Quaternion bindOrientation;
        Vector3 bindPosition;
        Quaternion orientation;
        Vector3 position;
    };

    // Appends a node at its bind pose; answers its index. Parents come before their children.
    int add(int parent, std::int32_t bone, const Vector3& bindPosition = {},
            const Quaternion& bindOrientation = Quaternion::identity);

    Vector3 modelPosition;
    Quaternion modelOrientation;
    std::vector<Node> nodes;
    int poseChanges = 0;
    QOAnimCon* controller = nullptr;

    // The node's transform into world space.
    Matrix34 world(int node) const;

    Item* item() const override { return nullptr; }
    int nodeCount() const override { return static_cast<int>(nodes.size()); }
    int parent(int node) const override { return nodes[node].parent; }
    std::int32_t bone(int node) const override { return nodes[node].bone; }
    std::int32_t instance(int node) const override { return nodes[node].instance; }
    std::uint32_t nodeFlags(int node) const override { return nodes[node].flags; }
    Quaternion bindOrientation(int node) const override { return nodes[node].bindOrientation; }
    Vector3 bindPosition(int node) const override { return nodes[node].bindPosition; }
    Quaternion orientation(int node) const override { return nodes[node].orientation; }
    Vector3 position(int node) const override { return nodes[node].position; }
    void setOrientation(int node, const Quaternion& q) override { nodes[node].orientation = q; }
    void setPosition(int node, const Vector3& p) override { nodes[node].position = p; }
    int findNode(std::int32_t bone) const override;
    void updateMatrix() override {}
    void updateNodeTransform(int) override {}
    Matrix34 worldToNode(int node) const override;
    void poseChanged() override { ++poseChanges; }
    QOAnimCon* animController() const override { return controller; }
    void setAnimController(QOAnimCon* c) override { controller = c; }
};
