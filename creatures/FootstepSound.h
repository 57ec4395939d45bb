#pragma once
// The footfall sound of every walking creature and character: what the walker stands on picks a
// surface, the surface a sound category, and the footstep template plays that category on the
// walker's item.

#include <cstdint>

class ItemHandle;

struct FootfallSurface {
    std::uint8_t categoryId;  // found by name when the sound archives open
    char name[39];
};

constexpr int FootfallSurfaceCount = 13;
constexpr int TileSurfaceCount = 58;
// Rows of the table that callers name.
constexpr int FootfallRock = 6;
constexpr int FootfallWater = 9;
constexpr int SteppedOnItem = 11;
constexpr int SteppedOnBlood = 12;

extern FootfallSurface footfallSurfaces[FootfallSurfaceCount];
// The footfall surface of each terrain texture index; -1 makes no sound.
extern const std::int8_t tileSurfaces[TileSurfaceCount];

// Resolves every row's category and the two footstep templates in the open sound archives; false
// at the first name that is missing.
bool loadFootstepSounds();
// The surface row of a terrain texture index, -1 for none (also outside the table).
int tileSurface(int textureIndex);
// Plays one footfall of the walker (surface: a forced row, or -1 for the ground's own). Answers
// the surface under the walker (11, or 12 on a blood splat, when it stands on an item), -1 when
// the ground makes no sound or the walker is gone.
int playFootstepSound(int surface, const ItemHandle& walker);
