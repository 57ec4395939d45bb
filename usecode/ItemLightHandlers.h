#pragma once
// Item usecode that gives items a point light while they are in the fast area (event 5): lights
// configured by item properties (type 1510 and the types under it), coloured lamps, and the
// shadows under trees (type 520 and the tree types under it, while TreeShadows is on). Entering
// attaches the light through ItemLights, leaving removes it.

#include "world/UsecodeArgs.h"

// Properties 33 (colour 0xRRGGBB), 34 (bits 0-11 radius; bit 21 falloff 1.0 and a negative light;
// bit 22 highlight; bit 23 flicker) and 35 (flicker: bits 0-7 rate in tenths a second, bits 8-14
// depth in hundredths, bits 15-21 mode); all three 0 give a white light of radius 400.
void attachConfiguredLight(UsecodeArgs* args);
void attachColouredLight(UsecodeArgs* args);
void attachTreeShadow(UsecodeArgs* args);
