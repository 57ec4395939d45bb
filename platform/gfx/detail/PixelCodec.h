#pragma once
// Texel layouts of the device's surfaces: sizes, and conversion to and from 8-bit RGBA
// (red in the lowest byte), the layout kept on the GPU.

#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx::detail {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

bool isCompressed(const PixelFormat& f);
// True for a layout the device can hold: palette-8, alpha-8, RGB or ARGB with masks, luminance
// with alpha, the five compressed codes, and Z formats.
bool isSupportedFormat(const PixelFormat& f);
bool isZFormat(const PixelFormat& f);
// Bytes per texel of an uncompressed layout.
std::uint32_t bytesPerTexel(const PixelFormat& f);
// Row pitch (uncompressed) or byte size of the level (compressed).
std::uint32_t levelPitch(const PixelFormat& f, std::uint32_t width);
std::size_t levelBytes(const PixelFormat& f, std::uint32_t width, std::uint32_t height);

struct DecodeKey {
    bool enabled = false;
    ColorKey key;
};

// Decodes width x height texels into out (resized). palette: 256 entries for palette-8 layouts.
// Texels whose raw value lies in the key range get alpha 0.
void decode(const PixelFormat& f, const std::uint8_t* src, std::uint32_t pitch, std::uint32_t width,
            std::uint32_t height, const PaletteEntry* palette, const DecodeKey& key, std::vector<Rgba>& out);
// Answers false for layouts that cannot be written from colours (palette-8, compressed, Z).
bool encode(const PixelFormat& f, const Rgba* src, std::uint32_t width, std::uint32_t height, std::uint8_t* dst,
            std::uint32_t pitch);
bool canEncode(const PixelFormat& f);

} // namespace gfx::detail

namespace gfx::detail {
// 1 where the raw texel value lies in the key range.
std::vector<std::uint8_t> keyMask(const PixelFormat& f, const std::uint8_t* src, std::uint32_t pitch,
                                  std::uint32_t width, std::uint32_t height, const ColorKey& key);
} // namespace gfx::detail
