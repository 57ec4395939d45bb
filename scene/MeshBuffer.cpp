/*
 * Stores a triangle mesh as one byte block, with triangle records first and a pool of shared
 * positions after them, and builds, sorts, measures, copies and packs it. Each corner keeps both a
 * position index and a byte link to that position, so moving a record or the pool means rewriting
 * links. Triangles come in through addTriangle or fromRecord; sortIndexLists then fills the order
 * bytes and the four sorted lists that the bounds caches read. Attach triangles live in a second
 * block laid out the same way. Edits made through the setters or a writable index list drop the
 * bounds caches.
 */
#include "scene/MeshBuffer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/MonoScreen.h"
#include "core/Plane.h"
#include "core/detail/LittleEndian.h"

namespace meshbuffer {

// Reads three consecutive floats at byte offsets 0, 4 and 8, so a position, a corner normal and a
// plane normal can all be read from raw record bytes.
Vector3 readVector(const std::uint8_t* p)
{
    return Vector3(MeshBuffer::field<float>(p, 0), MeshBuffer::field<float>(p, 4), MeshBuffer::field<float>(p, 8));
}

void writeVector(std::uint8_t* p, const Vector3& v)
{
    MeshBuffer::setField(p, 0, v.x);
    MeshBuffer::setField(p, 4, v.y);
    MeshBuffer::setField(p, 8, v.z);
}

} // namespace meshbuffer

namespace meshbuffer {

MonoScreen meshBufferPage;

} // namespace meshbuffer

MonoScreen& MeshBuffer::debugPage()
{
    return meshbuffer::meshBufferPage;
}

// Makes a buffer whose triangles already count as present, zeroed for the caller to fill, so
// addTriangle has no spare slot here. The position pool gets room for three per triangle unless
// positionCount is 0. For example, (10, 8, 2, 6) gives 10 triangles with room for 30 positions,
// and 2 attach triangles with room for max(30, 6) = 30 attach positions.
MeshBuffer::MeshBuffer(int triangleCount, int positionCount, int attachTriangleCount, int attachPositionCount)
    : MeshBuffer(Sizes{triangleCount, positionCount != 0 ? 3 * std::max(triangleCount, 0) : 0, triangleCount,
                       positionCount})
{
    const int attachCount = std::max(attachTriangleCount, 0);
    allocAttachSet(attachCount, attachPositionCount != 0 ? std::max(3 * std::max(triangleCount, 0), attachPositionCount) : 0);
    attachTriangleCount_ = attachCount;
    attachPositionCount_ = std::max(attachPositionCount, 0);
}

// Replaces the attach block with zeroed storage: capacity triangle slots, then the positions. It
// leaves the attach counts alone, so the callers set them.
void MeshBuffer::allocAttachSet(int capacity, int positionCapacity)
{
    attachCapacity_ = capacity;
    attachPositionCapacity_ = positionCapacity;
    attachBlock_.assign(static_cast<std::size_t>(capacity) * TriangleSize +
                            static_cast<std::size_t>(positionCapacity) * PositionSize,
                        0);
}

// Negative counts become 0, and a capacity below its count is raised to it. The capacities are
// computed from the count members, so the class has to declare the counts before them.
MeshBuffer::MeshBuffer(const Sizes& sizes)
    : triangleCount_(std::max(sizes.triangleCount, 0)), positionCount_(std::max(sizes.positionCount, 0)),
      triangleCapacity_(std::max(sizes.triangleCapacity, triangleCount_)),
      positionCapacity_(std::max(sizes.positionCapacity, positionCount_))
{
    const std::size_t size = triangleCapacity_ * TriangleSize + positionCapacity_ * PositionSize;
    block_ = std::make_unique<std::uint8_t[]>(size);
    // Each list has two places more than the triangle capacity, for a 0xFFFF marker before the
    // first entry and one after the last. Entries therefore start at place 1, and triangle counts
    // map to places 1 to triangleCount_.
    indexLists_.assign(4 * (triangleCapacity_ + 2), 0);
    for (int k = 0; k < 4; ++k) {
        std::uint16_t* list = getIndexList(k);
        list[0] = 0xFFFF;
        list[triangleCount_ + 1] = 0xFFFF;
    }
}

// Makes an empty buffer to be filled with addTriangle and addAttachTriangle. Three positions are
// reserved per triangle, the worst case when no corner is shared, so a capacity of 100 reserves
// 300 and the triangle limit is reached before the position limit.
std::unique_ptr<MeshBuffer> MeshBuffer::withCapacity(int capacity)
{
    capacity = std::clamp(capacity, 0, MeshRecord::MaxCount);
    std::unique_ptr<MeshBuffer> buffer(new MeshBuffer(Sizes{capacity, 3 * capacity, 0, 0}));
    buffer->allocAttachSet(capacity, 3 * capacity);
    return buffer;
}

MeshBuffer::~MeshBuffer() = default;

// fetch_add returns the value before the increment, so the first caller gets 1 and the starting 0
// is not handed out. Relaxed order is enough because callers only need distinct numbers, not
// ordering of other memory.
std::uint64_t MeshBuffer::nextRevision()
{
    static std::atomic<std::uint64_t> revisions{0};
    return revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

Vector3 MeshBuffer::position(int i) const
{
    return meshbuffer::readVector(getPositions() + i * PositionSize);
}

// Moves the point for every corner linked to it, so the cached bounds of those triangles go stale
// and are dropped first. Planes, normals, order bytes and the overall box are not recomputed.
void MeshBuffer::setPosition(int i, const Vector3& p)
{
    dropBoundsCache();
    meshbuffer::writeVector(getPositions() + i * PositionSize, p);
}

// Follows the corner's link, which is a byte distance from the corner itself, and does not look at
// the corner's position index. The link must be up to date, or this reads some other part of the
// block.
Vector3 MeshBuffer::cornerPosition(int triangle, int corner) const
{
    const std::uint8_t* c = getCorner(triangle, corner);
    return meshbuffer::readVector(c + field<std::int32_t>(c, CornerLink));
}

// Copies each triangle's x and y bounds into list order, so a walk along one list reads
// consecutive memory, then summarises every ListRun places into one range. It uses the const
// getIndexList; the writable one would drop the caches being built.
void MeshBuffer::buildListBounds() const
{
    const auto places = static_cast<std::size_t>(std::max(triangleCount_, 0)) + 2;
    listBoundsCache_.assign(places * 4 * 4, 0.0f);
    for (int k = 0; k < 4; ++k) {
        const std::uint16_t* list = getIndexList(k);
        float* out = listBoundsCache_.data() + static_cast<std::size_t>(k) * places * 4;
        for (int i = 1; i <= triangleCount_; ++i) {
            // An entry that names no triangle keeps zero bounds instead of reading past the bounds
            // cache.
            if (list[i] >= triangleCount_)
                continue;
            const float* b = triangleBounds(list[i]);
            float* place = out + static_cast<std::size_t>(i) * 4;
            // Four floats per place: low x, low y, high x, high y. The z bounds at b[2] and b[5]
            // are left out.
            place[0] = b[0];
            place[1] = b[1];
            place[2] = b[3];
            place[3] = b[4];
        }
    }
    const int count = std::max(triangleCount_, 0);
    // Rounds up, so a partial last run gets its own summary. With ListRun + 1 triangles there are
    // two runs, and the second covers only place ListRun + 1.
    const auto runs = static_cast<std::size_t>((count + ListRun - 1) / ListRun);
    listRunsCache_.assign(runs * 4 * 8, 0.0f);
    for (int k = 0; k < 4; ++k) {
        const float* placed = listBoundsCache_.data() + static_cast<std::size_t>(k) * places * 4;
        float* out = listRunsCache_.data() + static_cast<std::size_t>(k) * runs * 8;
        for (std::size_t r = 0; r < runs; ++r) {
            float* run = out + r * 8;
            const int first = static_cast<int>(r) * ListRun + 1;
            const int last = std::min(first + ListRun - 1, count);
            bool number = true;
            for (int j = 0; j < 4; ++j) {
                // Floats 0 to 3 of a run hold the minima of the four values and floats 4 to 7
                // their maxima, both starting from the run's first place.
                run[j] = run[4 + j] = placed[first * 4 + j];
                for (int i = first; i <= last; ++i) {
                    const float v = placed[i * 4 + j];
                    number = number && !std::isnan(v);
                    run[j] = std::min(run[j], v);
                    run[4 + j] = std::max(run[4 + j], v);
                }
            }
            // std::min and std::max can silently drop a NaN, which would leave a range that looks
            // complete. Making the whole run NaN keeps the bad value visible to whoever reads the
            // summary.
            if (!number)
                std::fill(run, run + 8, std::numeric_limits<float>::quiet_NaN());
        }
    }
}

// Looks up each bound through the order bytes instead of comparing corners again. Those bytes must
// be current: a triangle just added to zeroed storage has all six at 0, so its bounds collapse to
// corner 0 until sortIndexLists runs.
void MeshBuffer::buildBoundsCache() const
{
    // The order bytes hold the corners of lo x, lo y, hi x, hi y, lo z, hi z.
    boundsCache_.resize(static_cast<std::size_t>(std::max(triangleCount_, 1)) * 6);
    for (int i = 0; i < triangleCount_; ++i) {
        const std::uint8_t* order = getTriangle(i) + TriangleOrderBytes;
        float* b = boundsCache_.data() + i * 6;
        // The remainder keeps the corner number within 0 to 2 even when the bytes were copied from
        // a record holding other values. The output is regrouped as low x, y, z and then high x,
        // y, z, which is why order[4] feeds b[2].
        b[0] = cornerPosition(i, order[0] % 3).x;
        b[1] = cornerPosition(i, order[1] % 3).y;
        b[2] = cornerPosition(i, order[4] % 3).z;
        b[3] = cornerPosition(i, order[2] % 3).x;
        b[4] = cornerPosition(i, order[3] % 3).y;
        b[5] = cornerPosition(i, order[5] % 3).z;
    }
}

// Discards the previous material records and returns zeroed space for count new ones. Pointers
// from an earlier call must not be used afterwards.
std::uint8_t* MeshBuffer::allocVertexBuffer(int count)
{
    materials_.assign(std::max(count, 0) * MaterialSize, 0);
    return getMaterials();
}

// The caller may write through the result, so the bounds caches are dropped on each call. Writes
// made through a pointer kept from before a later cache build go unnoticed; fetch the list again
// before changing it.
std::uint16_t* MeshBuffer::getIndexList(int k)
{
    if (k < 0 || k > 3)
        return nullptr;
    dropBoundsCache();
    return indexLists_.data() + k * (triangleCapacity_ + 2);
}

const std::uint16_t* MeshBuffer::getIndexList(int k) const
{
    if (k < 0 || k > 3)
        return nullptr;
    return indexLists_.data() + k * (triangleCapacity_ + 2);
}

// Stores the signed distance from the corner to the position, so a corner at byte 100 and a
// position at byte 1300 give 1200. Both must lie in the same block; the link then survives a copy
// of the whole block but not a move of the corner alone.
void MeshBuffer::setRelativePointer(std::uint8_t* corner, const std::uint8_t* position)
{
    setField(corner, CornerLink, static_cast<std::int32_t>(position - corner));
}

void MeshBuffer::computePlane(int triangle)
{
    std::uint8_t* t = getTriangle(triangle);
    // A swapped triangle hands over corners 1 and 2 exchanged, which reverses its winding for the
    // plane calculation without touching the stored corners.
    const bool swapped = field<std::uint32_t>(t, TriangleFlags) & TriangleSwapped;
    const Plane plane = Plane::fromPoints(cornerPosition(triangle, 0), cornerPosition(triangle, swapped ? 2 : 1),
                                          cornerPosition(triangle, swapped ? 1 : 2));
    meshbuffer::writeVector(t + TrianglePlane, plane.normal);
    setField(t, TrianglePlaneDistance, plane.d);
}

// Sorts triangles into four area classes and stores the square root of the area as a whole number.
// A right triangle with legs 20 and 10 has area 100, so it gets 0x2000 and an edge size of 10.
void MeshBuffer::classifyTriangles()
{
    for (int i = 0; i < triangleCount_; ++i) {
        std::uint8_t* t = getTriangle(i);
        const Vector3 c0 = cornerPosition(i, 0);
        const float area = (cornerPosition(i, 2) - c0).cross(cornerPosition(i, 1) - c0).length() / 2.0f;
        // The old class bits are cleared first, so running this again after positions change
        // leaves exactly one class set.
        std::uint32_t flags = field<std::uint32_t>(t, TriangleFlags) & ~AreaClassMask;
        flags |= area < 11.0f ? 0x1000u : area < 110.0f ? 0x2000u : area < 1100.0f ? 0x4000u : 0x8000u;
        setField(t, TriangleFlags, flags);
        const float edge = std::sqrt(area);
        // The size stays within 1 to 65535, since converting a float outside the 16-bit range is
        // undefined. The negated test also sends a NaN to 1.
        const std::uint16_t size = !(edge >= 1.0f) ? 1 : edge > 65535.0f ? 0xFFFF : static_cast<std::uint16_t>(edge);
        setField(t, TriangleEdgeSize, size);
    }
}

// Gives corners smooth normals in three passes: collect the face normals meeting at each position,
// average them, and write the averages back. Triangles marked flat add nothing to the averages and
// receive their own plane normal. Planes are refreshed on the way, so computePlane need not be
// called first.
void MeshBuffer::computeNormals()
{
    if (triangleCount_ == 0)
        return;
    std::vector<std::vector<Vector3>> normals(positionCount_);
    for (int i = 0; i < triangleCount_; ++i) {
        computePlane(i);
        const std::uint8_t* t = getTriangle(i);
        if (field<std::uint32_t>(t, TriangleFlags) & TriangleFlat)
            continue;
        const Vector3 n = meshbuffer::readVector(t + TrianglePlane);
        for (int c = 0; c < 3; ++c) {
            const int index = field<std::int32_t>(getCorner(i, c), CornerVertex);
            if (index < 0 || index >= positionCount_)
                continue;
            std::vector<Vector3>& list = normals[index];
            // Identical normals count once, so a side split into two triangles does not outweigh a
            // side made of one. At a cube corner the result is the mean of (1,0,0), (0,1,0) and
            // (0,0,1) however the sides are split.
            const bool known = std::any_of(list.begin(), list.end(), [&n](const Vector3& m) {
                return m.x == n.x && m.y == n.y && m.z == n.z;
            });
            if (!known)
                list.push_back(n);
        }
    }
    std::vector<Vector3> mean(positionCount_);
    for (int p = 0; p < positionCount_; ++p) {
        Vector3 sum;
        for (const Vector3& n : normals[p])
            sum += n;
        if (!normals[p].empty())
            sum /= static_cast<float>(normals[p].size());
        // The mean is not scaled back to unit length: the cube corner's (1/3, 1/3, 1/3) has a
        // length of about 0.577. A position used only by flat triangles keeps the untouched sum.
        mean[p] = sum;
    }
    for (int i = 0; i < triangleCount_; ++i) {
        std::uint8_t* t = getTriangle(i);
        const bool flat = field<std::uint32_t>(t, TriangleFlags) & TriangleFlat;
        const Vector3 face = meshbuffer::readVector(t + TrianglePlane);
        for (int c = 0; c < 3; ++c) {
            std::uint8_t* corner = getCorner(i, c);
            const int index = field<std::int32_t>(corner, CornerVertex);
            const bool valid = index >= 0 && index < positionCount_;
            // A corner whose index lies outside the pool has no average, so it falls back to the
            // face normal.
            meshbuffer::writeVector(corner + CornerNormal, flat || !valid ? face : mean[index]);
        }
    }
}

// Measures the whole position pool, including positions no triangle uses. With no triangles the
// earlier bounds stay as they were.
void MeshBuffer::computeBounds(bool withNormals)
{
    if (triangleCount_ == 0)
        return;
    if (withNormals)
        computeNormals();
    const float big = std::numeric_limits<float>::max();
    Vector3 lo(big, big, big);
    Vector3 hi(-big, -big, -big);
    for (int p = 0; p < positionCount_; ++p) {
        const Vector3 v = position(p);
        lo.set(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi.set(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    minimum = lo;
    maximum = hi;
    // This is the middle of the box, not the mean of the points. Points at (0,0,0) and (60,80,0)
    // give centre (30,40,0), radius 50 + 0.0625 and diagonal 100, which selects size class 0x4.
    centre = (lo + hi) * 0.5f;
    float farthest = 0.0f;
    for (int p = 0; p < positionCount_; ++p)
        farthest = std::max(farthest, (position(p) - centre).length());
    radius = farthest + 0.0625f;
    const float diagonal = (hi - lo).length();
    flags &= ~SizeClassMask;
    flags |= diagonal < 0.1f ? 0x2u : diagonal < 110.0f ? 0x4u : diagonal < 1100.0f ? 0x8u : 0x10u;
}

// Copies the storage with its spare capacity. Equal capacities keep the position pool at the same
// offset from the triangles, which the copied links depend on. The bounds caches are not copied,
// and the copy does not carry FlagCached.
std::unique_ptr<MeshBuffer> MeshBuffer::clone() const
{
    std::unique_ptr<MeshBuffer> copy(new MeshBuffer(Sizes{triangleCapacity_, positionCapacity_, triangleCount_, positionCount_}));
    // The links are relative to the block, so the copied block needs no fixing.
    std::copy_n(block_.get(), triangleCapacity_ * TriangleSize + positionCapacity_ * PositionSize, copy->block_.get());
    copy->materials_ = materials_;
    copy->attachBlock_ = attachBlock_;
    copy->attachTriangleCount_ = attachTriangleCount_;
    copy->attachPositionCount_ = attachPositionCount_;
    copy->attachCapacity_ = attachCapacity_;
    copy->attachPositionCapacity_ = attachPositionCapacity_;
    copy->indexLists_ = indexLists_;
    copy->flags = flags & ~FlagCached;
    copy->centre = centre;
    copy->radius = radius;
    copy->minimum = minimum;
    copy->maximum = maximum;
    return copy;
}

// Returns null when the record has no triangles or no positions. Bounds are taken from the record,
// not recomputed; its materials and attach triangles are not brought over.
std::unique_ptr<MeshBuffer> MeshBuffer::fromRecord(const MeshRecord& record)
{
    if (record.triangleCount <= 0 || record.positionCount <= 0 || !record.triangles || !record.positions)
        return nullptr;
    std::unique_ptr<MeshBuffer> buffer(
        new MeshBuffer(Sizes{record.triangleCount, record.positionCount, record.triangleCount, record.positionCount}));
    // Triangle records share the stored layout; the corners' links are rewritten for this block.
    std::copy_n(record.triangles, static_cast<std::size_t>(record.triangleCount) * TriangleSize, buffer->block_.get());
    for (int i = 0; i < record.positionCount; ++i)
        buffer->setPosition(i, record.position(i));
    // The copied links measure distances in the record's layout, so this must come after the
    // triangles are copied and before anything reads cornerPosition.
    buffer->relinkCorners();
    for (int k = 0; k < 4; ++k) {
        std::uint16_t* list = buffer->getIndexList(k);
        // Copies the end markers along with the entries. When the record has no such list, the
        // triangles are listed in stored order: three triangles give 0xFFFF, 0, 1, 2, 0xFFFF.
        for (int i = 0; i < record.triangleCount + 2; ++i)
            list[i] = record.indexLists[k] ? detail::loadU16(record.indexLists[k] + 2 * static_cast<std::size_t>(i))
                      : (i == 0 || i == record.triangleCount + 1) ? 0xFFFF
                                                                  : static_cast<std::uint16_t>(i - 1);
    }
    buffer->flags = record.flags & ~FlagCached;
    buffer->centre = record.centre;
    buffer->radius = record.radius;
    buffer->minimum = record.boxMinimum;
    buffer->maximum = record.boxMaximum;
    return buffer;
}

// Appends a triangle and returns its record for the caller to fill in further, or null if the area
// is zero or the buffer is full. Room for three new positions is required even if the corners turn
// out to be shared. Plane, normals and order bytes are not set here.
std::uint8_t* MeshBuffer::addTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    if ((p2 - p0).cross(p1 - p0).length() / 2.0f == 0.0f || triangleCount_ >= triangleCapacity_ ||
        positionCount_ + 3 > positionCapacity_)
        return nullptr;
    std::uint8_t* t = getTriangle(triangleCount_);
    const Vector3 points[3] = {p0, p1, p2};
    for (int c = 0; c < 3; ++c) {
        int index = 0;
        // Reuses a position only when all three coordinates are equal, with no tolerance. The
        // search covers the whole pool, so the cost of each triangle grows with the positions
        // already stored.
        while (index < positionCount_) {
            const Vector3 known = position(index);
            if (known.x == points[c].x && known.y == points[c].y && known.z == points[c].z)
                break;
            ++index;
        }
        if (index == positionCount_)
            setPosition(positionCount_++, points[c]);
        std::uint8_t* corner = t + c * CornerSize;
        setField(corner, CornerVertex, static_cast<std::int32_t>(index));
        setRelativePointer(corner, getPositions() + index * PositionSize);
    }
    // The count rises before the lists are written because entries start at place 1. For the third
    // triangle the count is 3, so place 3 receives 2 and the end marker moves to place 4.
    ++triangleCount_;
    // Unsorted until sortIndexLists: each order lists the triangles as added.
    for (int k = 0; k < 4; ++k) {
        getIndexList(k)[triangleCount_] = static_cast<std::uint16_t>(triangleCount_ - 1);
        getIndexList(k)[triangleCount_ + 1] = 0xFFFF;
    }
    return t;
}

// Attach positions begin after all attachCapacity_ triangle slots, not after the slots in use, so
// adding triangles does not move them.
Vector3 MeshBuffer::attachPosition(int i) const
{
    return meshbuffer::readVector(attachBlock_.data() + attachCapacity_ * TriangleSize + i * PositionSize);
}

void MeshBuffer::setAttachPosition(int i, const Vector3& p)
{
    meshbuffer::writeVector(attachBlock_.data() + attachCapacity_ * TriangleSize + i * PositionSize, p);
}

// Works like addTriangle but on the attach block: corners are matched only against attach
// positions, and the index lists and counts of the drawable triangles are untouched.
std::uint8_t* MeshBuffer::addAttachTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    if ((p2 - p0).cross(p1 - p0).length() / 2.0f == 0.0f || attachTriangleCount_ >= attachCapacity_ ||
        attachPositionCount_ + 3 > attachPositionCapacity_)
        return nullptr;
    std::uint8_t* positions = attachBlock_.data() + attachCapacity_ * TriangleSize;
    std::uint8_t* t = getAttachTriangle(attachTriangleCount_);
    const Vector3 points[3] = {p0, p1, p2};
    for (int c = 0; c < 3; ++c) {
        int index = 0;
        while (index < attachPositionCount_) {
            const Vector3 known = attachPosition(index);
            if (known.x == points[c].x && known.y == points[c].y && known.z == points[c].z)
                break;
            ++index;
        }
        if (index == attachPositionCount_)
            meshbuffer::writeVector(positions + PositionSize * attachPositionCount_++, points[c]);
        std::uint8_t* corner = t + c * CornerSize;
        setField(corner, CornerVertex, static_cast<std::int32_t>(index));
        setRelativePointer(corner, positions + index * PositionSize);
    }
    ++attachTriangleCount_;
    return t;
}

// Finds each triangle's extreme corners, then builds four orders: by rising low x, rising low y,
// falling high x and falling high y. Run it after triangles are added, moved or renumbered,
// because the bounds caches rely on both the order bytes and the lists.
void MeshBuffer::sortIndexLists()
{
    if (triangleCount_ == 0)
        return;
    // Per triangle the corner with the smallest and largest x, y and z.
    for (int i = 0; i < triangleCount_; ++i) {
        const Vector3 p[3] = {cornerPosition(i, 0), cornerPosition(i, 1), cornerPosition(i, 2)};
        std::uint8_t best[6] = {0, 0, 0, 0, 0, 0};
        for (std::uint8_t c = 1; c < 3; ++c) {
            // Strict comparisons leave a tie with the lower corner number. Slots 0 to 3 are in the
            // same order as the four lists, so list k can read its key corner from byte k.
            if (p[c].x < p[best[0]].x) best[0] = c;
            if (p[c].y < p[best[1]].y) best[1] = c;
            if (p[c].x > p[best[2]].x) best[2] = c;
            if (p[c].y > p[best[3]].y) best[3] = c;
            if (p[c].z < p[best[4]].z) best[4] = c;
            if (p[c].z > p[best[5]].z) best[5] = c;
        }
        std::copy_n(best, 6, getTriangle(i) + TriangleOrderBytes);
    }
    for (int k = 0; k < 4; ++k) {
        std::uint16_t* list = getIndexList(k);
        std::vector<std::pair<float, std::uint16_t>> keyed;
        for (int i = 0; i < triangleCount_; ++i) {
            const Vector3 p = cornerPosition(i, getTriangle(i)[TriangleOrderBytes + k]);
            // Negating the high values turns an ascending sort into a descending one: high x of 5
            // and 9 become -5 and -9, so the 9 comes first. Equal keys keep triangle order through
            // the stable sort.
            const float key = k == 0 ? p.x : k == 1 ? p.y : k == 2 ? -p.x : -p.y;
            keyed.emplace_back(key, static_cast<std::uint16_t>(i));
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        list[0] = 0xFFFF;
        for (int i = 0; i < triangleCount_; ++i)
            list[i + 1] = keyed[i].second;
        list[triangleCount_ + 1] = 0xFFFF;
    }
}

// Must match what pack writes, byte for byte. The 16 is the two end markers of four lists at two
// bytes each; every triangle adds four two-byte entries, 8 of its 132 bytes, and the other 124 are
// its record. The 132 has to change along with TriangleSize.
std::size_t MeshBuffer::packedSize() const
{
    return MeshRecord::HeaderSize + 16 + 132 * static_cast<std::size_t>(triangleCount_) +
           TriangleSize * attachTriangleCount_ + PositionSize * (positionCount_ + attachPositionCount_) +
           MaterialSize * materialCount();
}

// Writes a self-contained record: header, triangles, attach triangles, positions, attach
// positions, materials and index lists. Spare capacity is left out. The output starts zeroed, so
// an empty section keeps offset 0 in the header.
std::vector<std::uint8_t> MeshBuffer::pack() const
{
    std::vector<std::uint8_t> out(packedSize(), 0);
    std::uint8_t* base = out.data();
    auto storeF = [](std::uint8_t* p, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        detail::storeU32(p, bits);
    };
    auto storeV = [&](std::size_t at, const Vector3& v) {
        storeF(base + at, v.x);
        storeF(base + at + 4, v.y);
        storeF(base + at + 8, v.z);
    };
    detail::storeU32(base + MeshRecord::Flags, flags & ~FlagCached);
    storeV(MeshRecord::Centre, centre);
    storeF(base + MeshRecord::Radius, radius);
    storeV(MeshRecord::BoxMinimum, minimum);
    storeV(MeshRecord::BoxMaximum, maximum);
    detail::storeU32(base + MeshRecord::TriangleCountField, static_cast<std::uint32_t>(triangleCount_));
    detail::storeU32(base + MeshRecord::PositionCountField, static_cast<std::uint32_t>(positionCount_));
    detail::storeU32(base + MeshRecord::AttachTriangleCountField, static_cast<std::uint32_t>(attachTriangleCount_));
    detail::storeU32(base + MeshRecord::AttachPositionCountField, static_cast<std::uint32_t>(attachPositionCount_));
    detail::storeU32(base + MeshRecord::MaterialCountField, static_cast<std::uint32_t>(materialCount()));
    std::size_t at = MeshRecord::HeaderSize;
    const std::size_t triangles = at;
    if (triangleCount_ > 0) {
        detail::storeU32(base + MeshRecord::TrianglesOffset, static_cast<std::uint32_t>(at));
        std::copy_n(block_.get(), triangleCount_ * TriangleSize, base + at);
        at += triangleCount_ * TriangleSize;
    }
    const std::size_t attachTriangles = at;
    if (attachTriangleCount_ > 0) {
        detail::storeU32(base + MeshRecord::AttachTrianglesOffset, static_cast<std::uint32_t>(at));
        std::copy_n(attachBlock_.data(), attachTriangleCount_ * TriangleSize, base + at);
        at += attachTriangleCount_ * TriangleSize;
    }
    const std::size_t positions = at;
    if (positionCount_ > 0) {
        detail::storeU32(base + MeshRecord::PositionsOffset, static_cast<std::uint32_t>(at));
        for (int p = 0; p < positionCount_; ++p)
            storeV(at + p * PositionSize, position(p));
        at += positionCount_ * PositionSize;
    }
    const std::size_t attachPositions = at;
    if (attachPositionCount_ > 0) {
        detail::storeU32(base + MeshRecord::AttachPositionsOffset, static_cast<std::uint32_t>(at));
        for (int p = 0; p < attachPositionCount_; ++p)
            storeV(at + p * PositionSize, attachPosition(p));
        at += attachPositionCount_ * PositionSize;
    }
    // Every corner's link is recomputed for the record.
    auto relink = [&](std::size_t set, const std::uint8_t* source, int count, std::size_t pool) {
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c) {
                const std::size_t corner = set + i * TriangleSize + c * CornerSize;
                const std::int32_t index = field<std::int32_t>(source + i * TriangleSize + c * CornerSize, CornerVertex);
                detail::storeU32(base + corner + CornerLink,
                                 static_cast<std::uint32_t>(static_cast<std::int64_t>(pool + index * PositionSize) -
                                                            static_cast<std::int64_t>(corner)));
            }
    };
    relink(triangles, block_.get(), triangleCount_, positions);
    relink(attachTriangles, attachBlock_.data(), attachTriangleCount_, attachPositions);
    if (materialCount() > 0) {
        detail::storeU32(base + MeshRecord::MaterialsOffset, static_cast<std::uint32_t>(at));
        std::copy(materials_.begin(), materials_.end(), base + at);
        at += materials_.size();
    }
    if (triangleCount_ > 0)
        for (int k = 0; k < 4; ++k) {
            detail::storeU32(base + MeshRecord::IndexListOffsets + 4 * k, static_cast<std::uint32_t>(at));
            const std::uint16_t* list = getIndexList(k);
            for (int i = 0; i < triangleCount_ + 2; ++i, at += 2)
                detail::storeU16(base + at, list[i]);
        }
    return out;
}

// Describes the buffer without copying: the pointers refer to its own storage and end with it, or
// when reset or allocVertexBuffer replaces that storage. A record that fails its check comes back
// with null triangles, so test that before use; fromRecord turns such a record away.
MeshRecord MeshBuffer::view() const
{
    MeshRecord r;
    r.flags = flags;
    r.centre = centre;
    r.radius = radius;
    r.boxMinimum = minimum;
    r.boxMaximum = maximum;
    r.triangleCount = triangleCount_;
    r.positionCount = positionCount_;
    r.materialCount = materialCount();
    r.triangles = triangleCount_ > 0 ? block_.get() : nullptr;
    r.positions = positionCount_ > 0 ? getPositions() : nullptr;
    r.materials = getMaterials();
    r.attachTriangleCount = attachTriangleCount_;
    r.attachPositionCount = attachPositionCount_;
    r.attachTriangles = attachTriangleCount_ > 0 ? attachBlock_.data() : nullptr;
    r.attachPositions = attachPositionCount_ > 0 ? attachBlock_.data() + attachCapacity_ * TriangleSize : nullptr;
    for (int k = 0; k < 4 && triangleCount_ > 0; ++k)
        r.indexLists[k] = reinterpret_cast<const std::uint8_t*>(getIndexList(k));
    if (!r.check())
        r.triangles = nullptr;
    return r;
}

float MeshBuffer::triangleArea(const Vector3& c0, const Vector3& c1, const Vector3& c2)
{
    return (c2 - c0).cross(c1 - c0).length() / 2.0f;
}

// Empties the buffer in place, so pointers to the object stay valid while pointers into its
// storage do not. The new storage comes from withCapacity, which limits the capacity and sets the
// end markers for an empty list.
void MeshBuffer::reset(int capacity)
{
    dropBoundsCache();
    std::unique_ptr<MeshBuffer> fresh = withCapacity(capacity);
    triangleCount_ = positionCount_ = 0;
    triangleCapacity_ = fresh->triangleCapacity_;
    positionCapacity_ = fresh->positionCapacity_;
    block_ = std::move(fresh->block_);
    indexLists_ = std::move(fresh->indexLists_);
    materials_.clear();
    attachBlock_ = std::move(fresh->attachBlock_);
    attachTriangleCount_ = attachPositionCount_ = 0;
    attachCapacity_ = fresh->attachCapacity_;
    attachPositionCapacity_ = fresh->attachPositionCapacity_;
    flags = FlagCached;
    centre = minimum = maximum = Vector3();
    radius = 0.0f;
}

// Rebuilds links from the position indexes after records have moved or come from elsewhere. An
// index outside the pool is linked to the nearest valid position, while the stored index stays as
// it was. The inner max keeps the clamp range valid for an empty pool.
void MeshBuffer::relinkCorners()
{
    for (int i = 0; i < triangleCount_; ++i)
        for (int c = 0; c < 3; ++c) {
            std::uint8_t* corner = getCorner(i, c);
            const std::int32_t index = std::clamp(field<std::int32_t>(corner, CornerVertex), 0, std::max(positionCount_ - 1, 0));
            setRelativePointer(corner, getPositions() + index * PositionSize);
        }
}

// Groups triangles by texture and writes one material record per group. Triangles get new numbers
// here but the index lists keep the old ones, so sortIndexLists has to follow.
void MeshBuffer::sortByMaterial()
{
    dropBoundsCache();
    std::vector<int> order(triangleCount_);
    for (int i = 0; i < triangleCount_; ++i)
        order[i] = i;
    auto key = [this](int i) { return field<std::int32_t>(getTriangle(i), TriangleTexture); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::int32_t ka = key(a), kb = key(b);
        // Triangles with texture -1 go ahead of all others; the rest rise by texture number.
        // Textures 5, -1, 2, 5 become -1, 2, 5, 5, giving runs (0,1), (1,1) and (2,2) as first
        // triangle and count.
        if ((ka == -1) != (kb == -1))
            return ka == -1;
        return ka < kb;
    });
    std::vector<std::uint8_t> sorted(static_cast<std::size_t>(triangleCount_) * TriangleSize);
    for (int i = 0; i < triangleCount_; ++i)
        std::copy_n(getTriangle(order[i]), TriangleSize, sorted.data() + i * TriangleSize);
    std::copy(sorted.begin(), sorted.end(), block_.get());
    // Each moved record still holds the distance measured from its old place, so the links are
    // rebuilt before corners are read again.
    relinkCorners();
    std::vector<std::pair<int, int>> runs; // first, count
    for (int i = 0; i < triangleCount_; ++i) {
        if (runs.empty() || key(i) != key(runs.back().first))
            runs.emplace_back(i, 0);
        ++runs.back().second;
    }
    std::uint8_t* m = allocVertexBuffer(static_cast<int>(runs.size()));
    for (const auto& [first, count] : runs) {
        const std::int32_t k = key(first);
        // The texture number is cut to 16 bits, so -1 is stored as 0xFFFF and flag 0x1 marks that
        // group.
        setField(m, MaterialBitmap, static_cast<std::uint16_t>(k));
        setField(m, MaterialFlags, static_cast<std::uint32_t>(k == -1 ? 0x1 : 0));
        setField(m, MaterialFirst, static_cast<std::uint16_t>(first));
        setField(m, MaterialCount, static_cast<std::uint16_t>(count));
        m += MaterialSize;
    }
}

// Orders attach triangles by record byte 122, then byte 123, keeping the existing order for equal
// pairs: (1,5), (0,9), (1,2) become (0,9), (1,2), (1,5). The records are copied out first because
// they are written back over the same slots.
void MeshBuffer::sortAttachTriangles()
{
    const int n = attachTriangleCount_;
    std::vector<std::vector<std::uint8_t>> records(n);
    for (int i = 0; i < n; ++i)
        records[i].assign(getAttachTriangle(i), getAttachTriangle(i) + TriangleSize);
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a[122], a[123]) < std::make_pair(b[122], b[123]);
    });
    const std::uint8_t* positions = attachBlock_.data() + attachCapacity_ * TriangleSize;
    for (int i = 0; i < n; ++i) {
        std::copy(records[i].begin(), records[i].end(), getAttachTriangle(i));
        for (int c = 0; c < 3; ++c) {
            std::uint8_t* corner = getAttachTriangle(i) + c * CornerSize;
            // The positions stay put while the corners move, so each link is measured again from
            // the corner's new place. The index is used unchecked and must lie inside the attach
            // pool.
            setRelativePointer(corner, positions + field<std::int32_t>(corner, CornerVertex) * PositionSize);
        }
    }
}

// Averages the pool, counting a position once however many corners share it. For x values 0, 0 and
// 9 this gives 3, where the box centre would be 4.5. An empty pool skips the division.
Vector3 MeshBuffer::computeCentroid() const
{
    Vector3 sum;
    for (int p = 0; p < positionCount_; ++p)
        sum += position(p);
    return positionCount_ > 0 ? sum / static_cast<float>(positionCount_) : sum;
}

// Gives all corners at a position one unblended face normal, that of the lowest-numbered triangle
// using it. Unlike computeNormals it ignores the flat flag, and corners with an index outside the
// pool keep the normal they had.
void MeshBuffer::copyFaceNormals()
{
    std::vector<Vector3> normals(positionCount_);
    std::vector<bool> set(positionCount_, false);
    for (int i = 0; i < triangleCount_; ++i) {
        computePlane(i);
        const Vector3 n = meshbuffer::readVector(getTriangle(i) + TrianglePlane);
        for (int c = 0; c < 3; ++c) {
            const int index = field<std::int32_t>(getCorner(i, c), CornerVertex);
            if (index >= 0 && index < positionCount_ && !set[index]) {
                normals[index] = n;
                set[index] = true;
            }
        }
    }
    for (int i = 0; i < triangleCount_; ++i)
        for (int c = 0; c < 3; ++c) {
            const int index = field<std::int32_t>(getCorner(i, c), CornerVertex);
            if (index >= 0 && index < positionCount_)
                meshbuffer::writeVector(getCorner(i, c) + CornerNormal, normals[index]);
        }
}
