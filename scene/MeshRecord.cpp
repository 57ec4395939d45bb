/*
 * Decodes a stored mesh record from a span of bytes into a MeshRecord whose pointers lead into
 * those same bytes, which must therefore outlive it. Parsing reads the header, limits the counts,
 * locates each array and then checks the indices inside them; the caller's record is written only
 * when all of that succeeds. The accessors then read straight from the arrays without range tests,
 * so they rely on a record that has passed the check and on an index within its count.
 */
#include "scene/MeshRecord.h"

#include <cstring>

#include "core/detail/LittleEndian.h"

namespace meshrecord {

// Going through the integer leaves the byte order to loadU32, and memcpy moves the bits without
// breaking aliasing rules. Not-a-number values pass through unchanged.
float loadF32(const std::uint8_t* p)
{
    const std::uint32_t bits = detail::loadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Vector3 loadVector(const std::uint8_t* p)
{
    return Vector3(loadF32(p), loadF32(p + 4), loadF32(p + 8));
}

// The array of count records of size bytes at the offset field, inside bytes; absent (null)
// when count is 0. False when it does not fit.
bool locate(std::span<const std::uint8_t> bytes, std::size_t field, int count, std::size_t size,
            const std::uint8_t*& out)
{
    out = nullptr;
    if (count == 0)
        return true;
    const std::int32_t offset = detail::loadI32(bytes, field);
    // Refuses offsets into the header and negative ones as well, so the cast to an unsigned size
    // below cannot turn a negative offset into a huge one.
    if (offset < static_cast<std::int32_t>(MeshRecord::HeaderSize))
        return false;
    // One past the last byte, so an array may end exactly where the record does: 10 positions need
    // 120 bytes from the offset on.
    const std::size_t end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) * size;
    if (end > bytes.size())
        return false;
    out = bytes.data() + offset;
    return true;
}

bool cornersInside(const std::uint8_t* triangles, int count, int positions)
{
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            // The position index is the first field of a corner; corner 1 of triangle 2 lies at 2
            // * 124 + 28 = 276. The self-relative link after it is not looked at.
            const std::int32_t index = detail::loadI32(triangles + static_cast<std::size_t>(i) * 124 + c * 28);
            if (index < 0 || index >= positions)
                return false;
        }
    return true;
}

} // namespace meshrecord

bool MeshRecord::parse(std::span<const std::uint8_t> bytes, MeshRecord& out)
{
    if (bytes.size() < HeaderSize)
        return false;
    MeshRecord r;
    r.flags = detail::loadU32(bytes, Flags);
    r.centre = meshrecord::loadVector(bytes.data() + Centre);
    r.radius = meshrecord::loadF32(bytes.data() + Radius);
    r.boxMinimum = meshrecord::loadVector(bytes.data() + BoxMinimum);
    r.boxMaximum = meshrecord::loadVector(bytes.data() + BoxMaximum);
    r.triangleCount = detail::loadI32(bytes, TriangleCountField);
    r.attachTriangleCount = detail::loadI32(bytes, AttachTriangleCountField);
    r.positionCount = detail::loadI32(bytes, PositionCountField);
    r.attachPositionCount = detail::loadI32(bytes, AttachPositionCountField);
    r.materialCount = detail::loadI32(bytes, MaterialCountField);
    // Limiting the counts before locating the arrays keeps the size sums there small.
    for (int count : {r.triangleCount, r.attachTriangleCount, r.positionCount, r.attachPositionCount, r.materialCount})
        if (count < 0 || count > MaxCount)
            return false;
    if (!meshrecord::locate(bytes, TrianglesOffset, r.triangleCount, 124, r.triangles) ||
        !meshrecord::locate(bytes, AttachTrianglesOffset, r.attachTriangleCount, 124, r.attachTriangles) ||
        !meshrecord::locate(bytes, PositionsOffset, r.positionCount, 12, r.positions) ||
        !meshrecord::locate(bytes, AttachPositionsOffset, r.attachPositionCount, 12, r.attachPositions) ||
        !meshrecord::locate(bytes, MaterialsOffset, r.materialCount, 24, r.materials))
        return false;
    for (int k = 0; k < 4; ++k) {
        // Index lists are optional; one that does not fit is dropped rather than trusted.
        const std::uint8_t* list = nullptr;
        // A zero offset means the list is absent and leaves it null; a non-zero offset that does
        // not fit fails the whole parse. The two extra entries are the end markers around the
        // list.
        if (r.triangleCount > 0 && detail::loadI32(bytes, IndexListOffsets + 4 * k) != 0 &&
            !meshrecord::locate(bytes, IndexListOffsets + 4 * k, r.triangleCount + 2, 2, list))
            return false;
        r.indexLists[k] = list;
    }
    if (!r.check())
        return false;
    out = r;
    return true;
}

// Has no byte span to compare with, so it tests counts, null pointers and indices only; that the
// arrays are long enough must be settled beforehand, as locate does in parse.
bool MeshRecord::check() const
{
    if (triangleCount < 0 || triangleCount > MaxCount || attachTriangleCount < 0 || positionCount < 0 ||
        attachPositionCount < 0 || materialCount < 0)
        return false;
    if ((triangleCount > 0 && !triangles) || (attachTriangleCount > 0 && !attachTriangles) ||
        (positionCount > 0 && !positions) || (attachPositionCount > 0 && !attachPositions) ||
        (materialCount > 0 && !materials))
        return false;
    if (!meshrecord::cornersInside(triangles, triangleCount, positionCount) ||
        !meshrecord::cornersInside(attachTriangles, attachTriangleCount, attachPositionCount))
        return false;
    for (int m = 0; m < materialCount; ++m) {
        const std::uint8_t* material = materials + static_cast<std::size_t>(m) * 24;
        // Added as ints, so a large first triangle cannot wrap round 16 bits. With 12 triangles,
        // first 8 and count 4 pass, but count 5 fails.
        if (detail::loadU16(material + 8) + detail::loadU16(material + 10) > triangleCount)
            return false;
    }
    for (const std::uint8_t* list : indexLists) {
        if (!list)
            continue;
        // Runs over places 1 to triangleCount, passing by the end markers, which are not triangle
        // numbers.
        for (int i = 1; i <= triangleCount; ++i)
            if (detail::loadU16(list + 2 * i) >= triangleCount)
                return false;
    }
    return true;
}

Vector3 MeshRecord::position(int i) const
{
    return meshrecord::loadVector(positions + static_cast<std::size_t>(i) * 12);
}

Vector3 MeshRecord::attachPosition(int i) const
{
    return meshrecord::loadVector(attachPositions + static_cast<std::size_t>(i) * 12);
}

int MeshRecord::cornerIndex(int i, int c) const
{
    return detail::loadI32(triangle(i) + c * 28);
}

Vector3 MeshRecord::cornerNormal(int i, int c) const
{
    // The normal follows the corner's 4-byte index and 4-byte link, hence the 8.
    return meshrecord::loadVector(triangle(i) + c * 28 + 8);
}

std::uint32_t MeshRecord::triangleFlags(int i) const
{
    return detail::loadU32(triangle(i) + 84);
}
