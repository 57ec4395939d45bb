#pragma once
// Assembles a model from named nodes with mesh records being built and derives the values an
// appearance record carries: box, bounding sphere, collision cylinder, centre of mass, mass,
// inverse inertia tensor and default level-of-detail thresholds.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Vector3.h"
#include "scene/BuilderNode.h"

class ModelBuilder {
public:
    ModelBuilder() = default;
    ~ModelBuilder();
    ModelBuilder(const ModelBuilder&) = delete;
    ModelBuilder& operator=(const ModelBuilder&) = delete;

    // Depth-first by name (a node, its children, then its following siblings); null when none.
    BuilderNode* findNode(const std::string& name, BuilderNode* start = nullptr) const;
    // The first node becomes the root; a later one goes under the node its parent name finds
    // (false, node still the caller's, when none). Owned from then.
    bool addNode(BuilderNode* node);
    void computeProperties();
    // The sum of the positions along the parent chain (rotations not applied).
    Vector3 getWorldPosition(const BuilderNode& node) const;
    // Applies each node's rotation to its meshes' positions and its children's positions.
    void bakeRotation();

    BuilderNode* root() const { return root_; }
    int nodeCount() const { return nodeCount_; }

    int lodCount = 0;
    Vector3 centre;
    float radius = 0.0f;
    Vector3 cylinderBase;
    float cylinderRadius = 0.0f;
    float cylinderHeight = 0.0f;
    std::int32_t word = 0;
    std::uint16_t collisionShape = 0;
    Vector3 boxMinimum;
    Vector3 boxMaximum;
    Vector3 centreOfMass;
    float mass = 0.0f;
    float inverseInertia[3][3] = {};
    std::int32_t inertiaValid = 0;
    std::int32_t lodThresholds[4] = {500, 1500, 2000, -1};

private:
    void accumulate(BuilderNode* start, const Matrix34& parentWorld, Vector3& massSum, float& sphereRadius,
                    Vector3& sphereCentre);
    void bake(BuilderNode* start, const Quaternion& parentRotation);
    void computeBounds();

    BuilderNode* root_ = nullptr;
    BuilderNode* last_ = nullptr;
    int nodeCount_ = 0;
};
