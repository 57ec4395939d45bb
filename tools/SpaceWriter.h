#pragma once
// Enclosed spaces for the spaces archive, for the sample world and the tests' fixtures.

#include "motion/spaces/EnclosedSpace.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The archive entry of space: header, then each plane followed by its portals, markers 1 where
// another record follows.
std::vector<std::uint8_t> spaceEntryBytes(const EnclosedSpace& space);
// The same entry as a byte string, for the archive writer of the tests.
std::string spaceEntryString(const EnclosedSpace& space);
// The axis-aligned box lo..hi as a space of six inward-facing planes (-x, +x, -y, +y, -z, +z).
EnclosedSpace boxSpace(std::int32_t map, const Vector3& lo, const Vector3& hi, std::int32_t priority = 0);
// Adds a portal with the four corners of a rectangle (in order around it) to the plane of space,
// ordered as the portal views expect; range 0 takes the system's maximum.
void addPortal(EnclosedSpace& space, int plane, const std::array<Vector3, 4>& corners, std::int32_t leadsTo,
               float range = 0.0f);
