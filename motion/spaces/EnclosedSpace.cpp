/*
 * Decodes one stored space and answers whether points and boxes lie within its planes. read
 * follows a chain of records in which a marker in the current one announces the next, filling
 * planes and their portals in stored order. The containment tests then use those planes, whose
 * normals point inward, so a negative distance means outside; a space without planes contains
 * everything.
 */
#include "motion/spaces/EnclosedSpace.h"

#include "core/detail/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

float loadF32(const std::uint8_t* p) { return std::bit_cast<float>(detail::loadU32(p)); }

Vector3 loadVector(const std::uint8_t* p) { return Vector3(loadF32(p), loadF32(p + 4), loadF32(p + 8)); }

} // namespace

// Fields are overwritten as they are decoded, so after a false return the space holds a partial
// result.
bool EnclosedSpace::read(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < headerSize)
        return false;
    const std::uint8_t* p = bytes.data();
    // The name field is 32 bytes and may fill them without a terminating zero, so the length is
    // bounded.
    name.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), 32));
    map = detail::loadI32(p + 32);
    bool more = detail::loadU32(p + 36) != 0;
    soundWord = detail::loadU32(p + 40);
    priority = detail::loadI32(p + 44);
    linkedSpace = static_cast<std::int16_t>(detail::loadU16(p + 48));
    index = static_cast<std::int16_t>(detail::loadU16(p + 52));
    flags = p[54];
    planes.clear();
    std::size_t at = headerSize;
    while (more) {
        // The offset only advances past bytes already checked, so this subtraction cannot wrap. A
        // plane with two portals needs 56 + 40 + 2 x 68 = 232 bytes.
        if (bytes.size() - at < SpacePlane::recordSize)
            return false;
        p = bytes.data() + at;
        SpacePlane& plane = planes.emplace_back();
        more = detail::loadU32(p) != 0;
        plane.point = loadVector(p + 4);
        plane.plane = Plane(loadVector(p + 16), loadF32(p + 28));
        bool portal = detail::loadU32(p + 32) != 0;
        at += SpacePlane::recordSize;
        while (portal) {
            if (bytes.size() - at < SpacePortal::recordSize)
                return false;
            p = bytes.data() + at;
            SpacePortal& record = plane.portals.emplace_back();
            portal = detail::loadU32(p) != 0;
            for (int c = 0; c < 4; ++c)
                record.corners[c] = loadVector(p + 4 + 12 * c);
            record.leadsTo = detail::loadI32(p + 52);
            record.range = loadF32(p + 56);
            // Run-time state starts empty and is not taken from the entry.
            record.flags = 0;
            at += SpacePortal::recordSize;
        }
    }
    return true;
}

bool EnclosedSpace::containsPoint(const Vector3& point) const
{
    return std::all_of(planes.begin(), planes.end(),
                       [&](const SpacePlane& plane) { return plane.plane.distance(point) >= 0.0f; });
}

float EnclosedSpace::boxLeastDistance(const Plane& plane, const Vector3& corner, const Vector3& e1,
                                      const Vector3& e2, const Vector3& e3)
{
    float least = plane.distance(corner);
    // Only edges running against the normal bring a corner closer to the outside. A corner at
    // distance 10 with projections -4, 3 and -2 gives 10 - 4 - 2 = 4, the least of all eight
    // corners.
    for (const Vector3* edge : {&e1, &e2, &e3})
        least += std::min(0.0f, edge->dot(plane.normal));
    return least;
}

bool EnclosedSpace::containsBox(const Vector3& corner, const Vector3& e1, const Vector3& e2, const Vector3& e3) const
{
    return std::all_of(planes.begin(), planes.end(), [&](const SpacePlane& plane) {
        return boxLeastDistance(plane.plane, corner, e1, e2, e3) >= 0.0f;
    });
}
