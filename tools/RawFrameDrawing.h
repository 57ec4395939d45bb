#pragma once
// Drawing on the 8-bit raw frames of the interface art: the palette entries the art relies on
// (reserved by PaletteBuilder), a filled frame, one pixel, a framed box and a one-frame bitmap.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/BitmapWriter.h"

namespace rawframe {

constexpr std::uint8_t black = 0;
constexpr std::uint8_t lightBrown = 160;
constexpr std::uint8_t brown = 161;
constexpr std::uint8_t face = 162;
constexpr std::uint8_t darkBrown = 163;
constexpr std::uint8_t darkest = 164;
constexpr std::uint8_t gold = 168;
constexpr std::uint8_t clear = 254;
constexpr std::uint8_t white = 255;

inline RawFrame blank(int width, int height, std::uint8_t colour = clear)
{
    RawFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<std::size_t>(width) * height, colour);
    return frame;
}

// Pixels outside the frame are left alone.
inline void put(RawFrame& frame, int x, int y, std::uint8_t colour)
{
    if (x >= 0 && y >= 0 && x < frame.width && y < frame.height)
        frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = colour;
}

// The box from (x0, y0) to (x1, y1), ends excluded, filled, its outermost pixels in border.
inline void box(RawFrame& frame, int x0, int y0, int x1, int y1, std::uint8_t fill, std::uint8_t border)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            put(frame, x, y, x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1 ? border : fill);
}

// The bitmap of one frame.
inline std::vector<std::uint8_t> single(const RawFrame& frame)
{
    return BitmapWriter::write({frame});
}

} // namespace rawframe
