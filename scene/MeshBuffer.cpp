#include "scene/MeshBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Plane.h"

namespace {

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

} // namespace

MeshBuffer::MeshBuffer(int triangleCount, int positionCount)
    : triangleCount_(std::max(triangleCount, 0)), positionCount_(std::max(positionCount, 0))
{
    const std::size_t size = triangleCount_ * TriangleSize + positionCount_ * PositionSize;
    block_ = std::make_unique<std::uint8_t[]>(size);
    indexLists_.assign(4 * (triangleCount_ + 2), 0);
    for (int k = 0; k < 4; ++k) {
        std::uint16_t* list = getIndexList(k);
        list[0] = 0xFFFF;
        list[triangleCount_ + 1] = 0xFFFF;
    }
}

MeshBuffer::~MeshBuffer() = default;

Vector3 MeshBuffer::position(int i) const
{
    return readVector(getPositions() + i * PositionSize);
}

void MeshBuffer::setPosition(int i, const Vector3& p)
{
    writeVector(getPositions() + i * PositionSize, p);
}

Vector3 MeshBuffer::cornerPosition(int triangle, int corner) const
{
    const std::uint8_t* c = getCorner(triangle, corner);
    return readVector(c + field<std::int32_t>(c, CornerLink));
}

std::uint8_t* MeshBuffer::allocVertexBuffer(int count)
{
    materials_.assign(std::max(count, 0) * MaterialSize, 0);
    return getMaterials();
}

std::uint16_t* MeshBuffer::getIndexList(int k)
{
    if (k < 0 || k > 3)
        return nullptr;
    return indexLists_.data() + k * (triangleCount_ + 2);
}

const std::uint16_t* MeshBuffer::getIndexList(int k) const
{
    if (k < 0 || k > 3)
        return nullptr;
    return indexLists_.data() + k * (triangleCount_ + 2);
}

void MeshBuffer::setRelativePointer(std::uint8_t* corner, const std::uint8_t* position)
{
    setField(corner, CornerLink, static_cast<std::int32_t>(position - corner));
}

void MeshBuffer::computePlane(int triangle)
{
    std::uint8_t* t = getTriangle(triangle);
    const bool swapped = field<std::uint32_t>(t, TriangleFlags) & TriangleSwapped;
    const Plane plane = Plane::fromPoints(cornerPosition(triangle, 0), cornerPosition(triangle, swapped ? 2 : 1),
                                          cornerPosition(triangle, swapped ? 1 : 2));
    writeVector(t + TrianglePlane, plane.normal);
    setField(t, TrianglePlaneDistance, plane.d);
}

void MeshBuffer::classifyTriangles()
{
    for (int i = 0; i < triangleCount_; ++i) {
        std::uint8_t* t = getTriangle(i);
        const Vector3 c0 = cornerPosition(i, 0);
        const float area = (cornerPosition(i, 2) - c0).cross(cornerPosition(i, 1) - c0).length() / 2.0f;
        std::uint32_t flags = field<std::uint32_t>(t, TriangleFlags) & ~AreaClassMask;
        flags |= area < 11.0f ? 0x1000u : area < 110.0f ? 0x2000u : area < 1100.0f ? 0x4000u : 0x8000u;
        setField(t, TriangleFlags, flags);
        const float edge = std::sqrt(area);
        const std::uint16_t size = edge < 1.0f ? 1 : edge > 65535.0f ? 0xFFFF : static_cast<std::uint16_t>(edge);
        setField(t, TriangleEdgeSize, size);
    }
}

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
        const Vector3 n = readVector(t + TrianglePlane);
        for (int c = 0; c < 3; ++c) {
            const int index = field<std::int32_t>(getCorner(i, c), CornerVertex);
            if (index < 0 || index >= positionCount_)
                continue;
            std::vector<Vector3>& list = normals[index];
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
        mean[p] = sum;
    }
    for (int i = 0; i < triangleCount_; ++i) {
        std::uint8_t* t = getTriangle(i);
        const bool flat = field<std::uint32_t>(t, TriangleFlags) & TriangleFlat;
        const Vector3 face = readVector(t + TrianglePlane);
        for (int c = 0; c < 3; ++c) {
            std::uint8_t* corner = getCorner(i, c);
            const int index = field<std::int32_t>(corner, CornerVertex);
            const bool valid = index >= 0 && index < positionCount_;
            writeVector(corner + CornerNormal, flat || !valid ? face : mean[index]);
        }
    }
}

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
    centre = (lo + hi) * 0.5f;
    float farthest = 0.0f;
    for (int p = 0; p < positionCount_; ++p)
        farthest = std::max(farthest, (position(p) - centre).length());
    radius = farthest + 0.0625f;
    const float diagonal = (hi - lo).length();
    flags &= ~SizeClassMask;
    flags |= diagonal < 0.1f ? 0x2u : diagonal < 110.0f ? 0x4u : diagonal < 1100.0f ? 0x8u : 0x10u;
}

void MeshBuffer::sortTriangleLists()
{
    std::vector<float> lo[2], hi[2];
    for (int a = 0; a < 2; ++a) {
        lo[a].resize(triangleCount_);
        hi[a].resize(triangleCount_);
    }
    for (int t = 0; t < triangleCount_; ++t) {
        float c[3][3];
        for (int k = 0; k < 3; ++k) {
            const Vector3 p = cornerPosition(t, k);
            c[k][0] = p.x;
            c[k][1] = p.y;
            c[k][2] = p.z;
        }
        auto extreme = [&](int axis, bool largest) {
            int best = 0;
            for (int k = 1; k < 3; ++k)
                if (largest ? c[k][axis] > c[best][axis] : c[k][axis] < c[best][axis])
                    best = k;
            return best;
        };
        std::uint8_t* order = getTriangle(t) + TriangleOrderBytes;
        const int picks[6] = {extreme(0, false), extreme(1, false), extreme(0, true),
                              extreme(1, true),  extreme(2, false), extreme(2, true)};
        for (int i = 0; i < 6; ++i)
            order[i] = static_cast<std::uint8_t>(picks[i]);
        for (int a = 0; a < 2; ++a) {
            lo[a][t] = c[picks[a]][a];
            hi[a][t] = c[picks[2 + a]][a];
        }
    }
    for (int k = 0; k < 4; ++k) {
        std::uint16_t* list = getIndexList(k) + 1;
        for (int t = 0; t < triangleCount_; ++t)
            list[t] = static_cast<std::uint16_t>(t);
        const int axis = k & 1;
        if (k < 2)
            std::stable_sort(list, list + triangleCount_,
                             [&](std::uint16_t a, std::uint16_t b) { return lo[axis][a] < lo[axis][b]; });
        else
            std::stable_sort(list, list + triangleCount_,
                             [&](std::uint16_t a, std::uint16_t b) { return hi[axis][a] > hi[axis][b]; });
    }
}

std::unique_ptr<MeshBuffer> MeshBuffer::clone() const
{
    auto copy = std::make_unique<MeshBuffer>(triangleCount_, positionCount_);
    // The links are relative to the block, so the copied block needs no fixing.
    std::copy_n(block_.get(), triangleCount_ * TriangleSize + positionCount_ * PositionSize, copy->block_.get());
    copy->materials_ = materials_;
    copy->indexLists_ = indexLists_;
    copy->flags = flags & ~FlagCached;
    copy->centre = centre;
    copy->radius = radius;
    copy->minimum = minimum;
    copy->maximum = maximum;
    return copy;
}
