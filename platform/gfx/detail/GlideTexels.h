#pragma once
// Texture memory of the Glide device's TMUs: bytes per TMU, the ranges that downloads wrote, and
// the decoding of a texture description at an address into RGBA8 texels.

#include "platform/gfx/Glide.h"

#include <cstdint>
#include <vector>

namespace gfx::detail {

// Texel count of the largest level of a description.
void glideLevelSize(int lod, int aspect, int& width, int& height);
int glideBytesPerTexel(int format);
// Bytes of the levels from large to small, each rounded up to 8.
std::uint32_t glideMipChainBytes(int smallLod, int largeLod, int aspect, int format);

// Decodes the largest level at bytes into RGBA8 rows, top row first. palette: 256 ARGB entries.
// keyed: texels whose colour equals key (0xRRGGBB) get alpha 0, others 255.
void glideDecode(const std::uint8_t* bytes, int width, int height, int format, const std::uint32_t* palette,
                 bool keyed, std::uint32_t key, std::vector<std::uint8_t>& rgba);

} // namespace gfx::detail
