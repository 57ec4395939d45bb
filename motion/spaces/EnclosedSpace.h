#pragma once
// One convex volume of the world: the planes that bound it, with the four-cornered portals lying on
// some of them. Stored as an entry of the spaces archive: a 56-byte header, then per plane a 40-byte
// record followed by its 68-byte portal records; non-zero markers say another record follows.

#include "core/Plane.h"
#include "core/Vector3.h"
#include "motion/spaces/PortalView.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class Element;
class Item;

struct SpacePortal {
    static constexpr std::size_t recordSize = 68;
    static constexpr std::uint32_t flagItemStands = 0x1;
    static constexpr std::uint32_t flagOverlap = 0x2;
    Vector3 corners[4];
    std::int32_t leadsTo = -1;  // the space on the other side, -1 none
    float range = 0.0f;         // 0: the system's maximum portal range
    std::uint32_t flags = 0;    // run-time state: 0x1 an item stands in it, 0x2 overlapping links
};

struct SpacePlane {
    static constexpr std::size_t recordSize = 40;
    Vector3 point;
    Plane plane;  // normal points into the space
    std::vector<SpacePortal> portals;
};

class EnclosedSpace {
public:
    using MessageSink = void (*)(const char* text);
    static constexpr std::size_t headerSize = 56;
    static constexpr std::uint8_t flagClosed = 0x01;

    std::string name;
    std::int32_t map = 0;
    // Ambience and acoustic environment of the space: bit 31 with a template in bits 9-21, bit 30
    // with an environment in bits 0-8.
    std::uint32_t soundWord = 0;
    std::int32_t priority = 0;
    std::int16_t linkedSpace = -1;
    std::int16_t index = 0;
    std::uint8_t flags = 0;
    std::vector<SpacePlane> planes;
    SpaceVisibility visibility;  // this frame's, computed by the system

    // Parses one archive entry; false when the bytes end before the chain of records does.
    bool read(std::span<const std::uint8_t> bytes);

    // On the inner side (within the plane's 0.01 snap) of every plane.
    bool containsPoint(const Vector3& point) const;
    // The box at corner with edges e1, e2, e3 lies wholly on the inner side of every plane.
    bool containsBox(const Vector3& corner, const Vector3& e1, const Vector3& e2, const Vector3& e3) const;
    // Whether the model lies inside: its centre inside every plane (portal items aside), then a
    // character's cylinder (within 1 unit) or every mesh's box. A portal item near a plane is
    // linked to the portals it stands in (item properties 8 and 9).
    bool containsModel(Element& element, Item& item);
    // Where the overlapping-portal warning goes; null: the log.
    static void setMessageSink(MessageSink sink);
    static bool hasMessageSink();
    // The least signed distance of the box from plane (negative edge projections added).
    static float boxLeastDistance(const Plane& plane, const Vector3& corner, const Vector3& e1, const Vector3& e2,
                                  const Vector3& e3);

private:
    // Links the item to the portals of plane planeNumber its box (corner, edges) stands in.
    void recordPortalLinks(int planeNumber, const Vector3& corner, const Vector3 edges[3], Element& element,
                           Item& item);
};
