#pragma once
// Conversions of stored bitmaps to 16-bit 1-5-5-5 texels (bit 15 opaque). Frames that cannot be
// read make the conversion fail (empty result).

#include <cstdint>
#include <span>
#include <vector>

namespace win {
struct PALETTEENTRY;
}

class BitmapConversion {
public:
    // An 8-bit bitmap to 16 bits through the palette (index 254 becomes the converted colour key);
    // the result has no mip levels in its header.
    static std::vector<std::uint8_t> to1555(std::span<const std::uint8_t> bitmap,
                                            std::span<const win::PALETTEENTRY> palette);
    // A 16-bit 5-6-5 bitmap to 1-5-5-5; texels equal to the key of a keyed frame stay transparent.
    // The frames follow a new frame table in their order, each keeping its own layout.
    static std::vector<std::uint8_t> from565To1555(std::span<const std::uint8_t> bitmap);

    static std::uint16_t keyTo555(std::uint16_t key) { return static_cast<std::uint16_t>(((key >> 1) & 0x7FE0) | (key & 0x1F)); }
};
