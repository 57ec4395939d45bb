#pragma once
// The mechanisms' handlers that act at once: pressure plates, relays into trigger scripts and
// story flags, breakable and harmful items, detectors, camera points, the skygate's contact,
// effect pads, glow tiles and swap plates.

#include "world/UsecodeArgs.h"

#include <cstdint>

class Item;

namespace mechanism {
// The item types of the mechanism table.
constexpr int runePlateType = 1111;
constexpr int flagPlateType = 5608;
constexpr int cameraPointType = 2218;
constexpr int glowTileType = 2283;
constexpr int swapPlateType = 1698;
constexpr int swappedPlateType = 1699;
constexpr int markerType = 1134;
constexpr int avatarType = 0;

// Shrine rune plates carry tags above this.
constexpr std::uint16_t shrineTagFloor = 65000;

// Translucency levels of a glow tile (property 32).
constexpr int glowPressed = 80;
constexpr int glowDark = 255;
constexpr int glowDim = 128;
constexpr int glowRest = 230;

bool isAvatar(const Item* item);
// The nearest item of the type (or one based on it) within range (square) of the point, items
// marked dormant left out; null when none.
Item* findNearestOfType(const Item* around, int type, float range);
} // namespace mechanism

void contactRunePlate(UsecodeArgs* args);
void contactFlagPlate(UsecodeArgs* args);
void shatterOnDamage(UsecodeArgs* args);
void damageOnContact(UsecodeArgs* args);
void detectItemContact(UsecodeArgs* args);
void startCameraPoint(UsecodeArgs* args);
void contactPlate(UsecodeArgs* args);
void contactTriggerPlate(UsecodeArgs* args);
void contactSkygate(UsecodeArgs* args);
void releaseItemEffect(UsecodeArgs* args);
void contactGlowTile(UsecodeArgs* args);
void placeGlowTile(UsecodeArgs* args);
void triggerGlowTile(UsecodeArgs* args);
void triggerSwapPlate(UsecodeArgs* args);
void contactSwapPlate(UsecodeArgs* args);
