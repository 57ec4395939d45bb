#pragma once
// Binds the dungeon monsters to the game: the sweep of a thrown stone or spat gob and the ground
// it met, the camera's tremor, a stone's look hung in a hand and taken off it, a model node's world
// position, the fast area's extent, and the light bearer's light.

void installGameMonsterWorld();
