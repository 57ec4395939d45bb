#pragma once
// Scenery that turns by itself near the player: the water mill (2932) and the windmill (3227)
// make their moving parts and spin them, the one-model windmill (3922) turns its hub and blades,
// and the shrine rune spawner (2922) makes its spinning rune once.

#include "world/UsecodeArgs.h"

void startWaterMill(UsecodeArgs* args);
void startWindmill(UsecodeArgs* args);
void startWindmillHub(UsecodeArgs* args);
void spawnShrineRune(UsecodeArgs* args);
