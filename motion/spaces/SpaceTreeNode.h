#pragma once
// The space-partitioning tree over one map's enclosed spaces: inner nodes split by a plane, leaves
// list the spaces whose volume reaches them. Nodes are owned by the tree's node store; the links
// between them are plain pointers.

#include "core/Plane.h"
#include "core/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class EnclosedSpace;

struct SpaceTreeEntry {
    EnclosedSpace* space = nullptr;
    std::vector<Vector3> corners;  // the volume's vertices; only while a tree is built

    // The vertices of the space's convex volume: every point where three of its planes meet
    // within the remaining ones.
    void computeCorners();
    // +1 all corners in front of the plane, -1 all on it or behind (or no corners), 0 spanning.
    int classify(const Plane& plane) const;
};

class SpaceTreeNode {
public:
    using Store = std::vector<std::unique_ptr<SpaceTreeNode>>;

    SpaceTreeNode* front = nullptr;  // both null for a leaf
    SpaceTreeNode* back = nullptr;
    std::vector<SpaceTreeEntry> entries;  // the list's head first
    Plane plane;
    std::int32_t count = 0;  // entries held before the node was split

    bool isLeaf() const { return front == nullptr || back == nullptr; }
    // From this node as the root: the containing space of highest priority (the first met among
    // equals), or null.
    EnclosedSpace* findSpace(const Vector3& point) const;
    // Splits this node and then its children by the most balanced of their spaces' planes; new
    // nodes go into store.
    void split(Store& store);

private:
    // One split step; false when the node stays a leaf.
    bool splitOnce(Store& store);
};
