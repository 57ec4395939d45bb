/*
 * Turns enclosed spaces into archive entry bytes, and builds simple ones from a box and its
 * portals. A space starts with boxSpace, gains openings through addPortal, and is then laid out by
 * spaceEntryBytes as a header with its planes, each followed by its own portals.
 */
#include "tools/SpaceWriter.h"

#include "core/detail/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Stores the float's exact bit pattern, with no rounding or conversion.
void appendF32(std::vector<std::uint8_t>& out, float v) { detail::appendU32(out, std::bit_cast<std::uint32_t>(v)); }

void appendVector(std::vector<std::uint8_t>& out, const Vector3& v)
{
    appendF32(out, v.x);
    appendF32(out, v.y);
    appendF32(out, v.z);
}

} // namespace

// Nothing in the entry gives a count; the reader follows markers instead. The header takes 56
// bytes and a plane 40, so a box without portals takes 56 + 6 * 40 = 296.
std::vector<std::uint8_t> spaceEntryBytes(const EnclosedSpace& space)
{
    std::vector<std::uint8_t> out(32, 0);
    // The name field is 32 bytes. Copying at most 31 leaves a zero at the end.
    std::memcpy(out.data(), space.name.data(), std::min<std::size_t>(space.name.size(), 31));
    detail::appendU32(out, static_cast<std::uint32_t>(space.map));
    detail::appendU32(out, space.planes.empty() ? 0 : 1);
    detail::appendU32(out, space.soundWord);
    detail::appendU32(out, static_cast<std::uint32_t>(space.priority));
    detail::appendU16(out, static_cast<std::uint16_t>(space.linkedSpace));
    detail::appendU16(out, 0);
    detail::appendU16(out, static_cast<std::uint16_t>(space.index));
    out.push_back(space.flags);
    out.push_back(0);
    for (std::size_t i = 0; i < space.planes.size(); ++i) {
        const SpacePlane& plane = space.planes[i];
        // For three planes the header holds 1 and the planes 1, 1 and 0.
        detail::appendU32(out, i + 1 < space.planes.size() ? 1 : 0);
        appendVector(out, plane.point);
        appendVector(out, plane.plane.normal);
        appendF32(out, plane.plane.d);
        detail::appendU32(out, plane.portals.empty() ? 0 : 1);
        detail::appendU32(out, 0);
        for (std::size_t k = 0; k < plane.portals.size(); ++k) {
            const SpacePortal& portal = plane.portals[k];
            detail::appendU32(out, k + 1 < plane.portals.size() ? 1 : 0);
            for (const Vector3& corner : portal.corners)
                appendVector(out, corner);
            detail::appendU32(out, static_cast<std::uint32_t>(portal.leadsTo));
            appendF32(out, portal.range);
            detail::appendU32(out, 0);
            detail::appendU32(out, 0);
        }
    }
    return out;
}

std::string spaceEntryString(const EnclosedSpace& space)
{
    const std::vector<std::uint8_t> bytes = spaceEntryBytes(space);
    return std::string(bytes.begin(), bytes.end());
}

// Two corners are enough, as lo lies on the three lower faces and hi on the three upper ones. The
// order of the calls fixes the index that addPortal takes: 0 is the face at lo.x, 5 the one at
// hi.z.
EnclosedSpace boxSpace(std::int32_t map, const Vector3& lo, const Vector3& hi, std::int32_t priority)
{
    EnclosedSpace space;
    space.map = map;
    space.priority = priority;
    auto face = [&space](const Vector3& normal, const Vector3& point) {
        SpacePlane& plane = space.planes.emplace_back();
        plane.point = point;
        plane.plane.set(normal, point);
    };
    face(Vector3(1, 0, 0), lo);
    face(Vector3(-1, 0, 0), hi);
    face(Vector3(0, 1, 0), lo);
    face(Vector3(0, -1, 0), hi);
    face(Vector3(0, 0, 1), lo);
    face(Vector3(0, 0, -1), hi);
    return space;
}

// The plane must already exist in space, since plane is used directly as an index.
void addPortal(EnclosedSpace& space, int plane, const std::array<Vector3, 4>& corners, std::int32_t leadsTo,
               float range)
{
    SpacePortal portal;
    std::copy(corners.begin(), corners.end(), portal.corners);
    // Seen from outside the space, the corners run counter-clockwise: the views through the
    // portal are built from that order.
    SpacePlane& target = space.planes[static_cast<std::size_t>(plane)];
    // The cross product of two edges shows which way the corners turn. On a plane with normal (1,
    // 0, 0), corners (0,0,0), (0,1,0), (0,1,1), (0,0,1) give (1, 0, 0), along the inward normal,
    // so they are reversed.
    const Vector3 turn = (portal.corners[1] - portal.corners[0]).cross(portal.corners[2] - portal.corners[1]);
    if (turn.dot(target.plane.normal) > 0.0f)
        std::reverse(portal.corners, portal.corners + 4);
    portal.leadsTo = leadsTo;
    portal.range = range;
    target.portals.push_back(portal);
}
