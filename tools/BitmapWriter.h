#pragma once
// Writes stored bitmaps: the 16-byte header, the frame table and 8-bit raw frames (index 254
// transparent) in order.

#include <cstdint>
#include <vector>

struct RawFrame {
    std::uint8_t flagByte = 0;            // the low byte of the frame's flags
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::vector<std::uint8_t> pixels;     // width x height indices; missing ones are transparent
};

class BitmapWriter {
public:
    static std::vector<std::uint8_t> write(const std::vector<RawFrame>& frames);
};
