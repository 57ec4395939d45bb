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

// One frame of a texture: its texels level by level (full size first, each further level half
// the width and height of the one before), 8-bit indices or 16-bit colours.
struct TextureFrame {
    std::vector<std::vector<std::uint16_t>> levels;
};

class BitmapWriter {
public:
    static std::vector<std::uint8_t> write(const std::vector<RawFrame>& frames);
    // A texture bitmap: width and height powers of two, mipLevels levels below the full size in
    // every frame, raw rows; 16-bit texels as 5-6-5 with `key` as the colour key when keyed, 8-bit
    // texels with index 254 transparent when keyed; unkeyed frames are marked without colour key.
    // Every frame's flags carry flagByte in their low byte.
    static std::vector<std::uint8_t> writeTexture(const std::vector<TextureFrame>& frames, int width, int height,
                                                  int mipLevels, bool sixteenBit, bool keyed, std::uint16_t key = 0,
                                                  std::uint8_t flagByte = 0);
};
