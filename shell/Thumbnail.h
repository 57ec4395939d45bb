#pragma once
// The thumbnail of a save game: a one-frame bitmap of 8-bit palette indices made from a grabbed
// frame, each pixel given the nearest game-palette colour among those of about its brightness.
//
//   0 u16 width   2 u16 0   4 u16 height   6 u16 0   8 u32 frame count 1   12 u32 0x78000
//   16 u32 frame offset 24   20 u32 frame size   24 frame: u32 0x60000000, width, height, 0, 0
//   44 height x u32 row offsets from byte 24   then height rows of width bytes

#include <cstdint>
#include <span>
#include <vector>

#include "core/LogPalette.h"

struct GrabbedFrame;

namespace thumbnail {

constexpr int Width = 256;
constexpr int Height = 128;
constexpr std::size_t headerSize = 44;

// The block's size for width x height.
constexpr std::size_t blockSize(int width, int height)
{
    return headerSize + std::size_t(height) * 4 + std::size_t(width) * std::size_t(height);
}

} // namespace thumbnail

// The thumbnail block of width x height made from the frame with the palette's colours.
std::vector<std::uint8_t> makeThumbnail(const GrabbedFrame& frame, std::span<const win::PALETTEENTRY> palette,
                                        int width, int height);
