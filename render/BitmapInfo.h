#pragma once
// The 48-byte description of a bitmap's first frame and format, the same layout in the info
// archive and in memory. Ids 0-7999 are archive bitmaps, 8000-9022 in-memory ones, 9023 reserved.

#include <cstdint>
#include <span>

struct BitmapInfo {
    static constexpr std::size_t StoredSize = 48;
    static constexpr int IdCount = 9024;

    std::uint8_t frameFlagByte = 0;  // first frame's flag bits 0-7
    std::uint8_t texelLayout = 0;    // frame flag bits 8-9: 0 palette or 5-6-5, 1 1-5-5-5, ...
    std::uint8_t formatClass = 0;    // packed bits 0-2
    std::uint8_t formatByte = 0;     // packed bits 4-11
    std::uint8_t log2Width = 0;
    std::uint8_t log2Height = 0;
    std::uint8_t packedHigh = 0;     // packed bits 20-23
    std::uint8_t lastFrame = 0;
    std::uint8_t mipLevels = 0;
    std::uint8_t formatSwitch = 0;   // packed bit 3
    std::uint8_t texels16 = 0;       // frame flag bit 10
    std::uint8_t frameFlag11 = 0;
    std::uint8_t frameFlag28 = 0;
    std::uint8_t frameFlag29 = 0;
    std::uint8_t noColourKey = 0;    // frame flag bit 30
    std::uint8_t valid = 0;          // 1 when the record describes a bitmap
    std::uint16_t colourKey = 0;     // frame flag bits 12-27, 5-6-5 fields
    std::uint16_t reserved = 0;
    std::uint32_t frameWidth = 0;
    std::uint32_t frameHeight = 0;
    std::uint32_t frameWord12 = 0;
    std::uint32_t frameWord16 = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t frameCount = 0;
    std::uint8_t compressed = 0;
    std::uint8_t reserved47 = 0;

    // False (and the record untouched) when fewer than StoredSize bytes are given.
    bool read(std::span<const std::uint8_t> bytes);
    void write(std::span<std::uint8_t, StoredSize> out) const;

    // The key as 0x00RRGGBB: 16-bit textures widen each field to 8 bits, others take the fields
    // shifted up by 3, 2 and 3 with 8 added.
    std::uint32_t colourKeyRgb() const;
};

// Where the rasterizer finds the BitmapInfo of an id: the current bitmap manager.
class BitmapInfoSource {
public:
    virtual ~BitmapInfoSource();
    // The record of the id; null when the id is out of range or its record is not valid.
    virtual const BitmapInfo* getInfo(int id) const = 0;
};
