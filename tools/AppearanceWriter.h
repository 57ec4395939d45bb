#pragma once
// Writes appearance records (entries of the appearance archive) and the packed mesh records they
// hold, for the sample world and the tests.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "render/Material.h"

class MeshBuffer;
class ModelBuilder;

class AppearanceWriter {
public:
    // The name number of a node left unnamed: one no registry of ours gives a name, so a lookup by
    // a registered name never lands on it, nor one by an unregistered name (which looks for 0).
    static constexpr std::int32_t UnnamedNode = 65535;

    struct Node {
        std::int32_t nameId = UnnamedNode;
        std::int32_t parentNameId = 0;
        Vector3 scale{1.0f, 1.0f, 1.0f};
        Vector3 position;
        Quaternion orientation;
        // One packed mesh record per level of detail; an empty one leaves that level without mesh.
        std::vector<std::vector<std::uint8_t>> meshes;
    };

    // Header fields of the record.
    Vector3 previousPosition;
    float cylinderHeight = 0.0f;
    float cylinderRadius = 0.0f;
    Vector3 centre;
    float radius = 0.0f;
    std::uint16_t collisionShape = 0;
    Vector3 boxMinimum;
    Vector3 boxMaximum;
    std::array<std::int32_t, 4> lodThresholds{0, 0, 0, 0};
    Vector3 centreOfMass;
    float mass = 0.0f;
    float inverseInertia[3][3] = {};
    std::int32_t inertiaValid = -1; // -1: derived from mass (a unit box)
    std::int32_t lodCount = 1;
    std::vector<Node> nodes;

    // The record: header, offset table, then each node's record and mesh blocks.
    std::vector<std::uint8_t> bytes() const;

    // A packed axis-aligned box mesh of 12 triangles centred on centre, one untextured material
    // coloured colour, with normals, bounds and index lists; flags go into the record flags.
    static std::unique_ptr<MeshBuffer> boxBuffer(const Vector3& centre, const Vector3& half,
                                                 std::array<std::uint8_t, 3> colour, std::uint32_t flags = 0,
                                                 const Material* material = nullptr);
    // The same, packed.
    static std::vector<std::uint8_t> boxMesh(const Vector3& centre, const Vector3& half,
                                             std::array<std::uint8_t, 3> colour, std::uint32_t flags = 0,
                                             const Material* material = nullptr);
    // A record of the builder's model: its nodes with their packed meshes per level and the header
    // values the builder derives (computeProperties is run first).
    static AppearanceWriter fromBuilder(ModelBuilder& builder);
    // The header's bounds from a box centred on centre.
    void setBounds(const Vector3& centre, const Vector3& half);
};
