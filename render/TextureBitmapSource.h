#pragma once
// What the DirectX texture code reads of the bitmap manager: a bitmap's format facts, its frames
// and mip levels, and the in-memory ids released since the last flush.

#include <cstdint>
#include <span>
#include <vector>

// The fields of a bitmap's info record that texture surfaces depend on.
struct TextureSourceInfo {
    std::uint8_t flagByte = 0;       // first frame's flag byte
    std::uint8_t texelLayout = 0;    // 0 palette-8 or 5-6-5, 1 1-5-5-5, 3 8-bit alpha
    std::uint8_t log2Width = 0;
    std::uint8_t log2Height = 0;
    std::uint8_t mipLevels = 0;      // levels below the full-size one
    bool sixteenBit = false;
    bool bit11 = false;
    bool bit28 = false;
    bool bit29 = false;
    bool noColourKey = false;
    bool compressed = false;
    std::uint16_t colourKey = 0;     // 16-bit form
    std::uint32_t frameWidth = 0;
    std::uint32_t frameHeight = 0;
    std::uint32_t frameWord12 = 0;
    std::uint32_t frameWord16 = 0;
    std::uint32_t width = 0;         // bitmap width and height
    std::uint32_t height = 0;
};

class TextureBitmapSource {
public:
    static constexpr int firstMemoryId = 8000;

    virtual ~TextureBitmapSource() = default;
    // Null when the id describes no bitmap.
    virtual const TextureSourceInfo* getInfo(int id) = 0;
    // A copy of one frame (header, row table, texels); empty when there is none.
    virtual std::vector<std::uint8_t> readFrame(int id, int frame) = 0;
    // A copy of the frame's texels from mip level `level` to its end; empty when none remain.
    virtual std::vector<std::uint8_t> readFrameMip(int id, int frame, int level) = 0;
    // In-memory ids only: the stored frame's texels from mip level `level` to its end.
    virtual std::span<const std::uint8_t> getMipLevel(int id, int frame, int level) = 0;
    // True when ids were released since the last flush; they are appended to ids.
    virtual bool getReleasedIds(std::vector<int>& ids) = 0;
    virtual int flushReleasedIds() = 0;
};

struct BitmapInfo;

// The texture-relevant fields of a bitmap's info record.
TextureSourceInfo textureSourceInfo(const BitmapInfo& info);
