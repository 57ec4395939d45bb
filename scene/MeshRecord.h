#pragma once
// A checked, read-only view of one mesh record: a packed record's stored bytes (appearance
// meshes) or a record being built (MeshBuffer::view). Every count, offset, corner position index
// and material range has been checked against the bytes, so a reader of the view stays inside
// them; the corner position links are never followed, the indices are used instead.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Vector3.h"

struct MeshRecord {
    static constexpr std::size_t HeaderSize = 124;
    // Header field offsets.
    static constexpr std::size_t Flags = 0;
    static constexpr std::size_t Centre = 8;
    static constexpr std::size_t Radius = 20;
    static constexpr std::size_t BoxMinimum = 24;
    static constexpr std::size_t BoxMaximum = 36;
    static constexpr std::size_t TriangleCountField = 56;
    static constexpr std::size_t AttachTriangleCountField = 60;
    static constexpr std::size_t PositionCountField = 64;
    static constexpr std::size_t AttachPositionCountField = 68;
    static constexpr std::size_t CapacityField = 72;
    static constexpr std::size_t MaterialCountField = 76;
    static constexpr std::size_t TrianglesOffset = 80;
    static constexpr std::size_t AttachTrianglesOffset = 84;
    static constexpr std::size_t PositionsOffset = 88;
    static constexpr std::size_t AttachPositionsOffset = 92;
    static constexpr std::size_t MaterialsOffset = 96;
    static constexpr std::size_t IndexListOffsets = 100;
    // Counts above this cannot be addressed by a material's u16 triangle range.
    static constexpr int MaxCount = 65535;

    std::uint32_t flags = 0;
    Vector3 centre;
    float radius = 0.0f;
    Vector3 boxMinimum;
    Vector3 boxMaximum;
    int triangleCount = 0;
    int attachTriangleCount = 0;
    int positionCount = 0;
    int attachPositionCount = 0;
    int materialCount = 0;
    const std::uint8_t* triangles = nullptr;       // triangleCount x 124 bytes
    const std::uint8_t* attachTriangles = nullptr; // attachTriangleCount x 124 bytes
    const std::uint8_t* positions = nullptr;       // positionCount x 3 f32
    const std::uint8_t* attachPositions = nullptr;
    const std::uint8_t* materials = nullptr;       // materialCount x 24 bytes
    const std::uint8_t* indexLists[4] = {};        // each triangleCount + 2 u16, or null

    // Checks bytes as a packed record; false (out untouched) when any part lies outside them or a
    // count, corner index or material range is out of its bounds.
    static bool parse(std::span<const std::uint8_t> bytes, MeshRecord& out);
    // The same checks over a view whose arrays are already set (a record being built).
    bool check() const;

    bool valid() const { return triangles != nullptr || triangleCount == 0; }
    const std::uint8_t* triangle(int i) const { return triangles + static_cast<std::size_t>(i) * 124; }
    const std::uint8_t* attachTriangle(int i) const { return attachTriangles + static_cast<std::size_t>(i) * 124; }
    Vector3 position(int i) const;
    Vector3 attachPosition(int i) const;
    // Corner c's position index of triangle i (checked: 0 <= index < positionCount).
    int cornerIndex(int i, int c) const;
    Vector3 cornerNormal(int i, int c) const;
    std::uint32_t triangleFlags(int i) const;
};
