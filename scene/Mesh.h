#pragma once
// The run-time companion of one mesh record at one level of detail of one node: its own copy of
// the record's materials (animated and faded per model), one transformed vertex per position, one
// triangle per record triangle holding the lit corner colours, and the link to the next level.
// The record is a checked view (MeshRecord) of a mesh-cache slot's bytes, or of a run-time
// MeshBuffer that the mesh owns or borrows.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/MeshRef.h"
#include "render/Material.h"
#include "scene/MeshRecord.h"

class MeshBuffer;

struct MeshCorner {
    std::int32_t vertex = 0;
    std::uint8_t colour[4] = {255, 255, 255, 255};
    std::uint8_t specular[3] = {0, 0, 0};
    std::uint8_t specularFlag = 0; // read on corner 0 only: the triangle has a highlight
    // Stored static-light sums (red, green, blue, weight), valid while the mesh is lit before.
    float staticSums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct MeshTriangle {
    MeshCorner corners[3];
    int source = 0; // the record triangle's index
};

struct MeshVertex {
    Vector3 world;
    float screenX = 0.0f;
    float depth = 0.0f;
    float screenY = 0.0f;
};

class Mesh {
public:
    // Mesh flags.
    static constexpr std::uint32_t RelightPending = 0x1;
    static constexpr std::uint32_t LitBefore = 0x2;
    static constexpr std::uint32_t Unlit = 0x4;
    static constexpr std::uint32_t AnimatedMaterials = 0x8;
    static constexpr std::uint32_t OnceFinished = 0x10;
    static constexpr std::uint32_t OwnsRecord = 0x20;
    // Record flag: the materials are animated.
    static constexpr std::uint32_t RecordAnimated = 0x400;

    Mesh();
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // The record is the packed record at offset inside entry, the loaded data of mesh-cache slot
    // slot (the mesh holds a reference to it). A record that does not fit or check builds no
    // arrays (the node then draws nothing): false.
    bool initFromArchive(int slot, std::span<const std::uint8_t> entry, std::uint32_t offset);
    // The record is a run-time buffer (may be null); with own the mesh deletes it when it goes.
    bool initFromBuffer(MeshBuffer* buffer, bool own = false);
    MeshBuffer* buffer() const { return buffer_; }
    // The checked record; !hasRecord() when there is none.
    const MeshRecord& record() const { return record_; }
    bool hasRecord() const { return hasRecord_; }

    std::vector<MeshTriangle>& getTriangles() { return triangles_; }
    const std::vector<MeshTriangle>& getTriangles() const { return triangles_; }
    std::vector<MeshTriangle>& getAttachTriangles() { return attachTriangles_; }
    std::vector<MeshVertex>& getVertices() { return vertices_; }
    const std::vector<MeshVertex>& getVertices() const { return vertices_; }
    std::vector<MeshVertex>& getAttachVertices() { return attachVertices_; }
    std::vector<Material>& getMaterials() { return materials_; }
    const std::vector<Material>& getMaterials() const { return materials_; }
    // The vertex record corner j of triangle i uses.
    MeshVertex& getTriangleVertex(int i, int j) { return vertices_[triangles_[i].corners[j].vertex]; }
    MeshVertex& getAttachTriangleVertex(int i, int j)
    {
        return attachVertices_[attachTriangles_[i].corners[j].vertex];
    }
    // The material whose triangle range holds triangle i, or null.
    const Material* materialOf(int triangle) const;

    // Links mesh (owned from then) after the last level; nothing when it is already linked.
    void appendLevel(std::unique_ptr<Mesh> mesh);
    Mesh* nextLevel() const { return next_.get(); }
    Mesh* previousLevel() const { return previous_; }

    void stepMaterialFrames(std::uint32_t now);
    void stepMaterialFrames();
    void setMaterialFrame(int bitmapId, int frame);
    void setAlpha(int alpha);

    std::uint32_t flags = 0;
    std::uint32_t litFrame = 0;

private:
    void buildArrays();

    MeshRecord record_;
    bool hasRecord_ = false;
    MeshRef ref_;
    MeshBuffer* buffer_ = nullptr;
    std::vector<MeshTriangle> triangles_;
    std::vector<MeshTriangle> attachTriangles_;
    std::vector<MeshVertex> vertices_;
    std::vector<MeshVertex> attachVertices_;
    std::vector<Material> materials_;
    Mesh* previous_ = nullptr;
    std::unique_ptr<Mesh> next_;
};
