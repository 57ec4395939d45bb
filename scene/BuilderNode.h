#pragma once
// A named node of a model being assembled by a ModelBuilder: its transform relative to its parent
// and its mesh records being built, one per level of detail.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/MeshBuffer.h"

class BuilderNode {
public:
    BuilderNode() = default;
    virtual ~BuilderNode() = default;
    BuilderNode(const BuilderNode&) = delete;
    BuilderNode& operator=(const BuilderNode&) = delete;

    BuilderNode* flatNext = nullptr;
    std::string name;
    std::string parentName; // empty: none
    std::int32_t nameId = 0;
    std::int32_t parentNameId = 0;
    std::vector<std::unique_ptr<MeshBuffer>> meshes; // level 0 first
    BuilderNode* parent = nullptr;
    BuilderNode* firstChild = nullptr;
    BuilderNode* nextSibling = nullptr;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Vector3 position;
    Matrix34 matrix; // its rotation is the node's stored rotation
    Quaternion orientation;
};
