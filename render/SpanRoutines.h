#pragma once
// The per-pixel work of the software rasterizer: the span routines (a flat fill and one textured
// routine per texture size, with and without colour key, for small and large triangles) and the
// tile driver that draws the polygons of one 16 x 16 tile.
//
// Per pixel: the new word is written when it is smaller than the tile word, with its low byte
// replaced by the colour index or the texel; texel 254 of a colour-keyed texture writes nothing.
// Texture coordinates repeat in both directions.

#include <cstdint>
#include <span>

#include "render/TilePolygon.h"

namespace spans {

constexpr int MaxLog2Size = 7; // textures up to 128 x 128 texels
constexpr std::uint8_t TransparentTexel = 254;

// The routine for a texture of the given size (log2 0..7 each), or null for larger textures.
SpanRoutine textured(int log2Width, int log2Height, bool colourKey, bool large);
SpanRoutine flat(bool large);

// Draws the polygons (in any order) into the 16 x 16 tile at pixel (tileX, tileY): they are sorted
// by their word at the tile's first row, smallest first (equal words keep their order), and each
// runs its routine over the rows it covers in the tile.
void drawTile(std::span<const TilePolygon* const> polygons, std::uint32_t* tile, int tileX, int tileY);

// The first pixel at or right of a 16.16 edge x: the pixel whose sample point x + 0.75 is at or
// right of it.
inline int pixelAt(std::int64_t x)
{
    return static_cast<int>((x - 0xC000 + 0xFFFF) >> 16);
}

} // namespace spans
