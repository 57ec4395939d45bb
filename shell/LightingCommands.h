#pragma once
// The lighting test commands of the game view: four light-quality levels and six keys that move
// one component of the sun's colour. The command table registers none of them.

#include "scene/LightManager.h"
#include "shell/KeyCommand.h"

// The lighting parameters of the Lighting settings.
LightingSettings lightingFromSettings();

// "lowest_light_quality" (0), "low_light_quality" (1), "medium_light_quality" (2) and
// "high_light_quality" (3) act on a fresh press.
int lightQualityCommand(const void* event, int level);
// "sun_red_up" .. "sun_blue_down": one component (0 red, 1 green, 2 blue) moves by delta on every
// key event, press, repeat and release alike.
int sunColourCommand(const void* event, int component, int delta);
