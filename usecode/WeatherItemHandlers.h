#pragma once
// Item usecode that feeds the weather: fog-zone items put a fog zone at their position while they
// are in the fast area (event 5) and switch it on and off when used (event 3); daylight-blocking
// items dim the sun and moon near them while they are in the fast area.

#include "world/UsecodeArgs.h"

// Fog zones: property 97 the colour 0xRRGGBB, property 98 bits 0-14 the radius in units of 64
// world units and bits 16-23 the strength in percent; item flag 0x4000 keeps the zone off.
void fogZoneFastArea(UsecodeArgs* args);
void fogZoneUse(UsecodeArgs* args);
// A trigger signal to a zone marker: a code other than 0 switches a zone that is on off, 0 switches
// one that is off on again.
void fogZoneSignal(UsecodeArgs* args);
// Daylight blockers: property 82 the reach in world units (the daylight is gone within half of it).
void daylightBlockerFastArea(UsecodeArgs* args);
// The weather item (5609): held by the weather like a daylight blocker while it is in the fast
// area, drawn with translucency 256 (property 32).
void weatherItemFastArea(UsecodeArgs* args);
