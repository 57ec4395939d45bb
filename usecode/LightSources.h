#pragma once
// The light family (type 576 and the types under it): the light type table, the coloured point
// lights a burning item carries, lighting and dousing (type, point light, flames, sounds, trigger
// scripts 0 and 1), the four usecode handlers of type 576 and the signals sent to every light
// around a point. The Torch process (usecode/Torch) burns lights down and switches night lights.

#include "core/Vector3.h"
#include "world/UsecodeArgs.h"

#include <cstdint>

class Item;

namespace lights {

constexpr int rootType = 576;
constexpr std::uint32_t flagLit = 0x4000;
constexpr std::uint32_t flagIgnored = 0x40;
constexpr std::uint32_t flagRefill = 0x8000;
constexpr std::uint32_t flagRefillOnce = 0x10000;
constexpr std::uint32_t flagTimedLamp = 0x20000;
constexpr int propertyBurnLeft = 7;
constexpr int propertyRadius = 34;
constexpr int propertyRitual = 61;
constexpr std::uint16_t neverBurnsOut = 0xFFFF;

// Trigger signal codes (usecode event 2's arg).
namespace signal {
constexpr int Toggle = 0;
constexpr int Douse = 1;
constexpr int Light = 2;
constexpr int Flare = 4;
constexpr int BurnOut = 8;
constexpr int Refill = 16;
} // namespace signal

} // namespace lights

struct LightTypeInfo {
    std::int32_t burnTime;   // seconds; 0xFFFF never burns out
    std::int32_t litType;
    std::int32_t unlitType;
    std::int32_t flameType;  // -1: no flames
    std::int32_t flameCount;
    std::int32_t flameNodes;
    std::int32_t flameEffect;
    std::int32_t canFlare;
    std::int32_t nightLight;
    std::int32_t useLights;
    std::int32_t useDouses;
    std::int32_t playsSounds;
};

// The row of the item's current type (a pair's two types share one; an unlisted type keeps its
// type). flameEffect is 1 only where the row allows it and the PoofFlames setting is on.
LightTypeInfo getLightTypeInfo(const Item* item);

// Property 7 as an unsigned 16-bit value; 0xFFFF for a type that never burns out.
std::uint16_t getBurnLeft(const Item* item);
void setBurnLeft(Item* item, int seconds);

// Replaces the item's point light by the one its type's row gives at intensity i (1 normally, less
// while burning out, 2 while flaring); a type without a row only loses its light.
void attachItemLight(Item* item, float intensity, int relight);
void removeItemLight(Item* item);

void lightItem(Item* item);
void douseItem(Item* item);

// category: 0 the light sound, 1 the douse sound. Silent until the fast-area handler found the
// "Torch" template and its categories, and for good when the lookup failed.
void playLightSound(Item* item, int category);
// Forgets the sound lookup (a new game data set, tests).
void resetLightSounds();

// Usecode event 2 with arg 1, 2 or 4 to every light (base type 576) in the square of half-size
// radius around the point on the current map, at most 510.
void douseLightsNear(const Vector3& point, float radius);
void lightLightsNear(const Vector3& point, float radius);
void flareLightsNear(const Vector3& point, float radius);

// The beams of a type 1645 fitting while it is shown.
void updateBeams(Item* item);

// The handlers of type 576 (events 2, 3, 5 and 6).
void lightSignalHandler(UsecodeArgs* args);
void lightUseHandler(UsecodeArgs* args);
void lightFastAreaHandler(UsecodeArgs* args);
void lightDamageHandler(UsecodeArgs* args);
