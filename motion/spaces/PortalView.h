#pragma once
// What the camera sees of an enclosed space this frame: one view per portal (the volume seen
// through it from the eye) and the space's visibility flags with the views waiting on it.

#include "core/Plane.h"

#include <cstdint>
#include <vector>

struct SpacePlane;
struct SpacePortal;

struct PortalView {
    std::int32_t space = -1;  // the space the portal belongs to
    SpacePlane* plane = nullptr;
    SpacePortal* portal = nullptr;
    Plane farPlane;
    Plane sides[4];
    bool visible = false;
};

struct SpaceVisibility {
    static constexpr std::uint32_t flagSeen = 0x01;
    static constexpr std::uint32_t flagFull = 0x02;
    static constexpr std::uint32_t flagPending = 0x04;
    std::uint32_t flags = 0;
    std::vector<PortalView> views;     // plane order, then portal order within a plane
    std::vector<PortalView*> pending;  // views of other spaces waiting for this one, oldest first
};
