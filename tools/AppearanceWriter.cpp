/*
 * Builds appearance records and simple box meshes in memory. A writer's fields are set by hand, by
 * setBounds or from a ModelBuilder, and bytes then lays them out as header, offset table and node
 * data. The table is reserved first and filled in as each block's position becomes known. Box
 * meshes are made as a MeshBuffer and packed, and the packed bytes can serve as a node's mesh for
 * one level.
 */
#include "tools/AppearanceWriter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/detail/LittleEndian.h"
#include "scene/MeshBuffer.h"
#include "scene/ModelBuilder.h"

namespace {

void putF32(std::vector<std::uint8_t>& out, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    detail::appendU32(out, bits);
}

void putVector(std::vector<std::uint8_t>& out, const Vector3& v)
{
    putF32(out, v.x);
    putF32(out, v.y);
    putF32(out, v.z);
}

// Pads relative to the start of the record: a size of 13 grows to 16, and a multiple of 4 is left
// alone.
void align4(std::vector<std::uint8_t>& out)
{
    while (out.size() % 4)
        out.push_back(0);
}

} // namespace

std::vector<std::uint8_t> AppearanceWriter::bytes() const
{
    std::vector<std::uint8_t> out;
    detail::appendU32(out, static_cast<std::uint32_t>(nodes.size()));
    detail::appendU32(out, static_cast<std::uint32_t>(lodCount));
    putVector(out, previousPosition);
    putF32(out, cylinderHeight);
    putF32(out, cylinderRadius);
    putVector(out, centre);
    putF32(out, radius);
    detail::appendU16(out, collisionShape);
    // Fills the 16-bit shape up to 4 bytes, which keeps the following fields aligned.
    detail::appendU16(out, 0);
    putVector(out, boxMinimum);
    putVector(out, boxMaximum);
    for (std::int32_t t : lodThresholds)
        detail::appendU32(out, static_cast<std::uint32_t>(t));
    putVector(out, centreOfMass);
    putF32(out, mass);
    // A negative inertiaValid derives the matrix from the mass: mass 4 gives 0.25 on the diagonal
    // and 0 elsewhere. A mass of zero or less gives a zero matrix, and the word after it is then 0
    // instead of 1.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            putF32(out, inertiaValid >= 0 ? inverseInertia[r][c] : r == c && mass > 0.0f ? 1.0f / mass : 0.0f);
    detail::appendU32(out, inertiaValid >= 0 ? static_cast<std::uint32_t>(inertiaValid) : mass > 0.0f ? 1u : 0u);
    const std::size_t table = out.size();
    // Each node has one slot for its own record and one per level. The header takes 144 bytes, so
    // two nodes with one level need 16 bytes of table and the first node starts at 160.
    out.resize(table + nodes.size() * (1 + lodCount) * 4, 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        std::uint8_t* slot = nullptr;
        align4(out);
        // The pointer is taken after the padding and used before the next append, because growing
        // the vector can move its storage.
        slot = out.data() + table + i * (1 + lodCount) * 4;
        detail::storeU32(slot, static_cast<std::uint32_t>(out.size()));
        detail::appendU32(out, static_cast<std::uint32_t>(n.nameId));
        detail::appendU32(out, static_cast<std::uint32_t>(n.parentNameId));
        putVector(out, n.scale);
        putVector(out, n.position);
        putF32(out, n.orientation.w);
        putF32(out, n.orientation.x);
        putF32(out, n.orientation.y);
        putF32(out, n.orientation.z);
        for (int level = 0; level < lodCount; ++level) {
            align4(out);
            const std::uint32_t at = static_cast<std::uint32_t>(out.size());
            // The address is worked out afresh for each level for the same reason. Node 1, level 0
            // with one level per node is slot 1 * 2 + 1 = 3, at byte 156.
            detail::storeU32(out.data() + table + (i * (1 + lodCount) + 1 + level) * 4, at);
            // A level without a mesh still gets an offset, leading to a zero word. Meshes beyond
            // lodCount are not written.
            const bool has = level < static_cast<int>(n.meshes.size()) && !n.meshes[level].empty();
            detail::appendU32(out, has ? 1u : 0u);
            if (has)
                out.insert(out.end(), n.meshes[level].begin(), n.meshes[level].end());
        }
    }
    return out;
}

std::vector<std::uint8_t> AppearanceWriter::boxMesh(const Vector3& c, const Vector3& h,
                                                    std::array<std::uint8_t, 3> colour, std::uint32_t flags,
                                                    const Material* material)
{
    return boxBuffer(c, h, colour, flags, material)->pack();
}

std::unique_ptr<MeshBuffer> AppearanceWriter::boxBuffer(const Vector3& c, const Vector3& h,
                                                        std::array<std::uint8_t, 3> colour, std::uint32_t flags,
                                                        const Material* material)
{
    auto buffer = MeshBuffer::withCapacity(12);
    // Bits 0, 1 and 2 of the index choose the positive side on x, y and z, so corner 5 is +x, -y,
    // +z.
    auto corner = [&](int i) {
        return Vector3(c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z));
    };
    // Two triangles per face, wound so that (p2 - p0) x (p1 - p0) points out of the box.
    static constexpr int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        for (const auto& tri : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
            Vector3 p0 = corner(tri[0]), p1 = corner(tri[1]), p2 = corner(tri[2]);
            // The vector from the box centre to the triangle's middle points outwards, so a
            // negative product means the winding is reversed. For half sizes of 1, corners 0, 2, 3
            // give (0, 0, 4) on the -z face, and p1 and p2 swap.
            if ((p2 - p0).cross(p1 - p0).dot((p0 + p1 + p2) * (1.0f / 3.0f) - c) < 0.0f)
                std::swap(p1, p2);
            std::uint8_t* t = buffer->addTriangle(p0, p1, p2);
            MeshBuffer::setField(t, MeshBuffer::TriangleFlags, MeshBuffer::TriangleFlat);
            MeshBuffer::setField(t, MeshBuffer::TriangleTexture, static_cast<std::int32_t>(-1));
            std::copy(colour.begin(), colour.end(), t + MeshBuffer::TriangleColour);
        }
    }
    Material m;
    if (material)
        m = *material;
    // The range is set after the caller's material is copied, so whatever range that had, this one
    // covers all the box's triangles.
    m.firstTriangle = 0;
    m.triangleCount = static_cast<std::uint16_t>(buffer->triangleCount());
    std::uint8_t* stored = buffer->allocVertexBuffer(1);
    m.write(std::span<std::uint8_t, Material::StoredSize>(stored, Material::StoredSize));
    buffer->classifyTriangles();
    buffer->computeBounds(true);
    buffer->sortIndexLists();
    // Added with OR so that bits already set in the buffer stay.
    buffer->flags |= flags;
    return buffer;
}

void AppearanceWriter::setBounds(const Vector3& c, const Vector3& h)
{
    centre = c;
    // The length of the half sizes is the distance to a corner: (3, 4, 12) gives 13, so the sphere
    // encloses the box.
    radius = h.length();
    boxMinimum = c - h;
    boxMaximum = c + h;
}

AppearanceWriter AppearanceWriter::fromBuilder(ModelBuilder& builder)
{
    builder.computeProperties();
    AppearanceWriter w;
    w.cylinderHeight = builder.cylinderHeight;
    w.cylinderRadius = builder.cylinderRadius;
    w.centre = builder.centre;
    w.radius = builder.radius;
    w.collisionShape = builder.collisionShape;
    w.boxMinimum = builder.boxMinimum;
    w.boxMaximum = builder.boxMaximum;
    std::copy(builder.lodThresholds, builder.lodThresholds + 4, w.lodThresholds.begin());
    w.centreOfMass = builder.centreOfMass;
    w.mass = builder.mass;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            w.inverseInertia[r][c] = builder.inverseInertia[r][c];
    w.inertiaValid = builder.inertiaValid;
    int levels = 1;
    for (BuilderNode* n = builder.root(); n; n = n->flatNext) {
        Node node;
        node.nameId = n->nameId;
        node.parentNameId = n->parentNameId;
        node.scale = n->scale;
        node.position = n->position;
        node.orientation = n->orientation;
        // A null mesh becomes an empty entry rather than being skipped, so that position in the
        // list still equals the level.
        for (const auto& mesh : n->meshes)
            node.meshes.push_back(mesh ? mesh->pack() : std::vector<std::uint8_t>());
        levels = std::max(levels, static_cast<int>(node.meshes.size()));
        w.nodes.push_back(std::move(node));
    }
    // At least one level and at most four, matching the four thresholds. Nodes with fewer levels
    // get zero words for the rest when written.
    w.lodCount = std::min(levels, 4);
    return w;
}
