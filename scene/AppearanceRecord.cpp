/*
 * Decodes a little-endian appearance record held in borrowed memory. parse checks the counts and
 * the offset table, after which applyHeader, readNode and meshOffset read through the same bytes
 * without checking them again. Those three therefore need a successful parse and a buffer that is
 * still alive. readHeader stands apart: it is static, needs only the first 72 bytes, and so also
 * serves callers that have read no more than that.
 */
#include "scene/AppearanceRecord.h"

#include <cstring>

#include "core/detail/LittleEndian.h"

namespace appearancerecord {

float loadF32(const std::uint8_t* p)
{
    const std::uint32_t bits = detail::loadU32(p);
    float value;
    // Copies the bit pattern unchanged; a cast would convert the integer's value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Vector3 loadVector(const std::uint8_t* p)
{
    return Vector3(loadF32(p), loadF32(p + 4), loadF32(p + 8));
}

} // namespace appearancerecord

bool AppearanceRecord::parse(std::span<const std::uint8_t> bytes)
{
    bytes_ = bytes;
    // Cleared first, so a record that fails any check reports no nodes.
    nodeCount_ = 0;
    if (bytes.size() < HeaderSize) {
        error_ = "record shorter than its header";
        return false;
    }
    const std::int32_t n = detail::loadI32(bytes, 0);
    const std::int32_t l = detail::loadI32(bytes, 4);
    if (n < 0 || n > MaxNodes) {
        error_ = "node count out of range";
        return false;
    }
    if (l < 1 || l > 4) {
        error_ = "level count out of range";
        return false;
    }
    // Each node has one row: its record offset, then one mesh block offset per level. Three nodes
    // with two levels need 3 * 3 * 4 = 36 bytes after the header.
    if (HeaderSize + static_cast<std::size_t>(n) * (1 + l) * 4 > bytes.size()) {
        error_ = "offset table past the end";
        return false;
    }
    nodeCount_ = n;
    // Must be set before the loop, since tableEntry uses the level count as its row length.
    lodCount_ = l;
    for (int i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(tableEntry(i, 0)) + NodeRecordSize > bytes.size()) {
            error_ = "node record past the end";
            nodeCount_ = 0;
            return false;
        }
        // Covers just the leading word of each mesh block, which is what meshOffset reads.
        for (int k = 1; k <= l; ++k)
            if (static_cast<std::size_t>(tableEntry(i, k)) + 4 > bytes.size()) {
                error_ = "mesh block past the end";
                nodeCount_ = 0;
                return false;
            }
    }
    error_.clear();
    return true;
}

std::uint32_t AppearanceRecord::tableEntry(int i, int k) const
{
    // The low two bits are dropped, so an offset of 0x123 reads as 0x120. With two levels, entry
    // (2, 1) lies (2 * 3 + 1) * 4 = 28 bytes into the table.
    return detail::loadU32(bytes_.data() + HeaderSize + (static_cast<std::size_t>(i) * (1 + lodCount_) + k) * 4) & ~3u;
}

bool AppearanceRecord::readHeader(std::span<const std::uint8_t> bytes, Element::Header& header)
{
    // The last field, vectorC, ends at 60 + 12 = 72. The first 8 bytes are the node and level
    // counts, left to parse.
    if (bytes.size() < 72)
        return false;
    const std::uint8_t* p = bytes.data();
    header.previousPosition = appearancerecord::loadVector(p + 8);
    header.cylinderHeight = appearancerecord::loadF32(p + 20);
    header.cylinderRadius = appearancerecord::loadF32(p + 24);
    header.centre = appearancerecord::loadVector(p + 28);
    header.radius = appearancerecord::loadF32(p + 40);
    header.collisionShape = detail::loadU16(p + 44);
    header.vectorB = appearancerecord::loadVector(p + 48);
    header.vectorC = appearancerecord::loadVector(p + 60);
    return true;
}

Element::Header AppearanceRecord::header() const
{
    Element::Header h;
    readHeader(bytes_, h);
    return h;
}

void AppearanceRecord::applyHeader(Element& e) const
{
    // Reads on to byte 143, well past the 72 that readHeader checks. Base and current sizes start
    // out equal.
    const Element::Header h = header();
    const std::uint8_t* p = bytes_.data();
    e.lodCount = lodCount_;
    e.previousPosition = h.previousPosition;
    e.cylinderHeight = e.baseCylinderHeight = h.cylinderHeight;
    e.cylinderRadius = e.baseCylinderRadius = h.cylinderRadius;
    e.setBoundingCentre(h.centre);
    e.modelRadius = e.radius = h.radius;
    e.collisionShape = h.collisionShape;
    e.minimum = h.vectorB;
    e.maximum = h.vectorC;
    // Four thresholds are stored whatever the level count is.
    for (int k = 0; k < 4; ++k)
        e.lodThresholds[k] = detail::loadI32(p + 72 + 4 * k);
    e.centreOfMass = appearancerecord::loadVector(p + 88);
    e.mass = appearancerecord::loadF32(p + 100);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            e.inverseInertia[r][c] = appearancerecord::loadF32(p + 104 + 4 * (3 * r + c));
    e.inertiaValid = detail::loadI32(p + 140);
}

void AppearanceRecord::readNode(int i, ElementInstance& node) const
{
    // i must be below the parsed node count. Local position and orientation start as copies of the
    // bind pose.
    const std::uint8_t* p = bytes_.data() + tableEntry(i, 0);
    node.nameId = detail::loadI32(p);
    node.parentNameId = detail::loadI32(p + 4);
    node.scale = appearancerecord::loadVector(p + 8);
    node.bindPosition = node.localPosition = appearancerecord::loadVector(p + 20);
    node.bindOrientation = node.localOrientation =
        Quaternion(appearancerecord::loadF32(p + 32), appearancerecord::loadF32(p + 36), appearancerecord::loadF32(p + 40), appearancerecord::loadF32(p + 44));
}

std::uint32_t AppearanceRecord::meshOffset(int i, int level) const
{
    if (level < 0 || level >= lodCount_)
        return 0;
    // Column 0 is the node record, so level 0 is in column 1.
    const std::uint32_t block = tableEntry(i, 1 + level);
    // A leading word of zero or less means no mesh. Otherwise the data follows that word: a block
    // at 0x200 gives 0x204, so 0 can never be a real offset.
    return detail::loadI32(bytes_.data() + block) > 0 ? block + 4 : 0;
}
