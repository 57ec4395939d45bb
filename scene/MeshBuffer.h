#pragma once
// A mesh record being built in the scene's relocatable format: triangles and positions in one
// block whose corners reach their positions through self-relative links, so the block may be
// copied whole. It holds the drawn triangles and positions, the materials, the four triangle
// orders, the flag word and the bounds, and the attachment set (a second triangle set with its
// own positions, never drawn), and packs them into the stored record that appearance meshes use.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Vector3.h"
#include "scene/MeshRecord.h"

class MonoScreen;

class MeshBuffer {
public:
    static constexpr std::size_t TriangleSize = 124;
    static constexpr std::size_t CornerSize = 28;
    static constexpr std::size_t PositionSize = 12;
    static constexpr std::size_t MaterialSize = 24;

    // Triangle record offsets.
    static constexpr std::size_t CornerVertex = 0;   // i32 position index
    static constexpr std::size_t CornerLink = 4;     // i32 position address minus corner address
    static constexpr std::size_t CornerNormal = 8;   // 3 x f32
    static constexpr std::size_t CornerU = 20;       // f32
    static constexpr std::size_t CornerV = 24;       // f32
    static constexpr std::size_t TriangleFlags = 84; // u32
    static constexpr std::size_t TrianglePlane = 92; // 3 x f32 normal, f32 distance at +104
    static constexpr std::size_t TrianglePlaneDistance = 104;
    static constexpr std::size_t TriangleTexture = 108;  // i32 bitmap id, -1 for none
    static constexpr std::size_t TriangleColour = 112;   // 3 bytes
    static constexpr std::size_t TriangleType = 115;     // byte: texture frame / terrain nibble
    static constexpr std::size_t TriangleOrderBytes = 116; // 6 bytes
    static constexpr std::size_t TriangleEdgeSize = 122;   // u16

    // Material record offsets.
    static constexpr std::size_t MaterialBitmap = 0;   // u16
    static constexpr std::size_t MaterialFlags = 4;    // u32
    static constexpr std::size_t MaterialFirst = 8;    // u16 first triangle
    static constexpr std::size_t MaterialCount = 10;   // u16 triangle count
    static constexpr std::size_t MaterialAlpha = 12;   // 2 bytes
    static constexpr std::size_t MaterialTerrain = 16; // byte

    // Triangle flags.
    static constexpr std::uint32_t TriangleFlat = 0x2;
    static constexpr std::uint32_t TriangleSwapped = 0x800;
    static constexpr std::uint32_t AreaClassMask = 0xF000;

    // Mesh flags.
    static constexpr std::uint32_t FlagCached = 0x1;
    static constexpr std::uint32_t SizeClassMask = 0x1E; // 0x2, 0x4, 0x8, 0x10 from computeBounds
    static constexpr std::uint32_t FlagTerrain = 0x100;
    static constexpr std::uint32_t FlagWater = 0x200;
    static constexpr std::uint32_t FlagWaterMarker = 0x1000;

    // A field of a record at byte offset off, in host order (records live in memory only).
    template <typename T>
    static T field(const std::uint8_t* record, std::size_t off)
    {
        T value;
        std::memcpy(&value, record + off, sizeof value);
        return value;
    }
    template <typename T>
    static void setField(std::uint8_t* record, std::size_t off, T value)
    {
        std::memcpy(record + off, &value, sizeof value);
    }

    // Zeroed triangles and positions; four triangle orders of triangleCount entries between two
    // 0xFFFF ends; no materials; flags 0x1.
    MeshBuffer(int triangleCount, int positionCount) : MeshBuffer(triangleCount, positionCount, 0, 0) {}
    // The preset form for builders that fill the arrays by index: the four counts set, zeroed
    // triangles of both sets, room for 3 x triangleCount positions when positionCount is not 0
    // (and 3 x triangleCount attachment positions when attachPositionCount is not 0), at least
    // the counts; four triangle orders; flags 0x1.
    MeshBuffer(int triangleCount, int positionCount, int attachTriangleCount, int attachPositionCount);
    // An empty record being built with room for capacity triangles and 3 x capacity positions;
    // addTriangle fills it.
    static std::unique_ptr<MeshBuffer> withCapacity(int capacity);
    ~MeshBuffer();
    MeshBuffer(const MeshBuffer&) = delete;
    MeshBuffer& operator=(const MeshBuffer&) = delete;

    int triangleCount() const { return triangleCount_; }
    int positionCount() const { return positionCount_; }
    int materialCount() const { return static_cast<int>(materials_.size() / MaterialSize); }

    // The non-const accessors let the caller change triangles or positions: they drop the cached
    // triangle bounds.
    std::uint8_t* getTriangles()
    {
        dropBoundsCache();
        return block_.get();
    }
    const std::uint8_t* getTriangles() const { return block_.get(); }
    std::uint8_t* getTriangle(int i)
    {
        dropBoundsCache();
        return block_.get() + i * TriangleSize;
    }
    const std::uint8_t* getTriangle(int i) const { return block_.get() + i * TriangleSize; }
    std::uint8_t* getCorner(int triangle, int corner) { return getTriangle(triangle) + corner * CornerSize; }
    const std::uint8_t* getCorner(int triangle, int corner) const
    {
        return getTriangle(triangle) + corner * CornerSize;
    }
    std::uint8_t* getPositions()
    {
        dropBoundsCache();
        return block_.get() + triangleCapacity_ * TriangleSize;
    }
    const std::uint8_t* getPositions() const { return block_.get() + triangleCapacity_ * TriangleSize; }
    Vector3 position(int i) const;
    void setPosition(int i, const Vector3& p);
    // Follows the corner's position link.
    Vector3 cornerPosition(int triangle, int corner) const;
    // The triangle's bounds in the mesh's space, read through its extreme-corner bytes: lo x, lo y,
    // lo z, hi x, hi y, hi z. Worked out for every triangle on the first call and kept until the
    // buffer is next changed; the pointer lives until then.
    const float* triangleBounds(int triangle) const
    {
        if (boundsCache_.empty())
            buildBoundsCache();
        return boundsCache_.data() + triangle * 6;
    }
    // The bounds of the triangle at each place of sorted list k (0..3), in list order: four floats a
    // place, lo x, lo y, hi x, hi y as triangleBounds gives them (place 0, the end marker and an
    // index past the triangles zero). A walk along a list reads them in order. Kept and dropped
    // with triangleBounds.
    const float* listBounds(int k) const
    {
        if (listBoundsCache_.empty())
            buildListBounds();
        return listBoundsCache_.data() + static_cast<std::size_t>(k) * (static_cast<std::size_t>(triangleCount_) + 2) * 4;
    }
    // The places of list k from place 1 on, in runs of ListRun (the last may be shorter): per run
    // the least and then the greatest of each of listBounds' four bounds over its places, eight
    // floats a run, all NaN for a run holding a NaN. A walk passes a whole run by them. Kept and
    // dropped with listBounds.
    static constexpr int ListRun = 16;
    const float* listRuns(int k) const
    {
        if (listBoundsCache_.empty())
            buildListBounds();
        const auto runs = static_cast<std::size_t>((std::max(triangleCount_, 0) + ListRun - 1) / ListRun);
        return listRunsCache_.data() + static_cast<std::size_t>(k) * runs * 8;
    }

    // Taken anew by every change through a non-const accessor, and never shared by two buffers: what
    // is worked out from the triangles stays valid while the revision does.
    std::uint64_t revision() const { return revision_; }

    // count zeroed materials (replacing any before); their first byte.
    std::uint8_t* allocVertexBuffer(int count);
    std::uint8_t* getMaterials() { return materials_.empty() ? nullptr : materials_.data(); }
    const std::uint8_t* getMaterials() const { return materials_.empty() ? nullptr : materials_.data(); }
    // Order k (0..3): triangleCount + 2 entries; null outside 0..3.
    std::uint16_t* getIndexList(int k);
    const std::uint16_t* getIndexList(int k) const;

    // Adds the triangle through p0, p1, p2, sharing exactly equal positions; null (nothing added)
    // when its area is exactly 0 or the buffer is full.
    std::uint8_t* addTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    // The same on the attachment set and its positions (capacity form only).
    std::uint8_t* addAttachTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    int attachTriangleCount() const { return attachTriangleCount_; }
    int attachPositionCount() const { return attachPositionCount_; }
    std::uint8_t* getAttachTriangle(int i) { return attachBlock_.data() + i * TriangleSize; }
    Vector3 attachPosition(int i) const;
    void setAttachPosition(int i, const Vector3& p);
    // Frees everything and starts again empty with room for capacity triangles.
    void reset(int capacity);
    // Sorts the drawn triangles by material key (untextured first) and makes one material per run
    // of equal keys (bitmap id = key, flag 0x1 for untextured, first triangle and count).
    void sortByMaterial();
    // Sorts the attachment triangles by their bytes 122 and 123.
    void sortAttachTriangles();
    // The mean of the drawn positions (zero without any).
    Vector3 computeCentroid() const;
    // Each position takes the plane normal of the first triangle using it; corners take theirs.
    void copyFaceNormals();
    // Half the length of (c2 - c0) x (c1 - c0).
    static float triangleArea(const Vector3& c0, const Vector3& c1, const Vector3& c2);
    // The four orders: by ascending smallest x, ascending smallest y, descending largest x,
    // descending largest y of the corners, with each triangle's six extreme-corner bytes.
    void sortIndexLists();
    // The stored record: header, triangles, positions, materials, index lists, little-endian,
    // corner links recomputed for the record; flag 0x1 clear.
    std::vector<std::uint8_t> pack() const;
    std::size_t packedSize() const;
    // A checked view of the record as it stands (invalid when a corner index is out of range).
    MeshRecord view() const;

    // Writes the corner's link to position, both inside this buffer's block.
    static void setRelativePointer(std::uint8_t* corner, const std::uint8_t* position);
    // Plane through the corners 0, 1, 2 (0, 2, 1 with flag 0x800) into the triangle's record.
    void computePlane(int triangle);
    // Area class flag (0x1000 below 11, 0x2000 below 110, 0x4000 below 1100, else 0x8000) and
    // edge size (square root of the area, 1..0xFFFF) of every triangle.
    void classifyTriangles();
    // Planes, then every corner's normal: the mean of the distinct plane normals at its position,
    // the face normal for flat triangles. Nothing without triangles.
    void computeNormals();
    // Box, centre, radius (farthest position plus 0.0625) and one size-class flag from the box
    // diagonal; computeNormals first when withNormals. Nothing without triangles.
    void computeBounds(bool withNormals);

    // The mesh buffers' page of the monochrome debug monitor, made at program start; nothing
    // writes to it.
    static MonoScreen& debugPage();

    // A copy of everything, flag 0x1 clear.
    std::unique_ptr<MeshBuffer> clone() const;
    // The drawn triangles, positions, orders and bounds of a checked stored record as a run-time
    // buffer (materials and the attachment set are left out); null for a record without triangles.
    static std::unique_ptr<MeshBuffer> fromRecord(const MeshRecord& record);

    std::uint32_t flags = FlagCached;
    Vector3 centre;
    float radius = 0.0f;
    Vector3 minimum;
    Vector3 maximum;

private:
    void buildBoundsCache() const;
    void buildListBounds() const;
    void dropBoundsCache()
    {
        revision_ = nextRevision();
        if (!boundsCache_.empty())
            boundsCache_.clear();
        if (!listBoundsCache_.empty())
            listBoundsCache_.clear();
        listRunsCache_.clear();
    }
    static std::uint64_t nextRevision();

    // Rewrites every drawn corner's link from its position index.
    void relinkCorners();

    struct Sizes {
        int triangleCapacity, positionCapacity, triangleCount, positionCount;
    };
    explicit MeshBuffer(const Sizes& sizes);
    // Room for capacity attachment triangles and positionCapacity attachment positions.
    void allocAttachSet(int capacity, int positionCapacity);

    int triangleCount_;
    int positionCount_;
    int triangleCapacity_;
    int positionCapacity_;
    std::unique_ptr<std::uint8_t[]> block_; // triangles, then positions
    std::vector<std::uint8_t> materials_;
    std::vector<std::uint16_t> indexLists_; // four of triangleCapacity_ + 2
    // Attachment triangles, then their positions (3 per triangle of capacity).
    std::vector<std::uint8_t> attachBlock_;
    int attachTriangleCount_ = 0;
    int attachPositionCount_ = 0;
    int attachCapacity_ = 0;
    int attachPositionCapacity_ = 0;
    // Six floats per drawn triangle (see triangleBounds); empty until asked for.
    mutable std::vector<float> boundsCache_;
    // Four lists of (triangleCount_ + 2) places, four floats a place; empty until asked for.
    mutable std::vector<float> listBoundsCache_;
    // Four lists of runs, eight floats a run (see listRuns); built with listBoundsCache_.
    mutable std::vector<float> listRunsCache_;
    std::uint64_t revision_ = nextRevision();
};
