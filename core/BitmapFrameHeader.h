#pragma once
// The fixed 20-byte head of one stored frame (little-endian), followed in the frame by one 32-bit
// row offset per row and the rows.

#include <cstddef>
#include <cstdint>
#include <span>

struct BitmapFrameHeader {
    static constexpr std::size_t Size = 20;

    // Flag bits read by the canvas.
    static constexpr std::uint32_t Pixels16 = 0x00000400;    // 2-byte pixels; otherwise palette indices
    static constexpr std::uint32_t FillRuns = 0x10000000;    // run-length rows carry fill runs
    static constexpr std::uint32_t RawRows = 0x20000000;     // otherwise run-length rows
    static constexpr std::uint32_t Opaque = 0x40000000;      // raw rows without transparency
    static constexpr int ColourKeyShift = 12;                // bits 12 to 27: 16-bit raw colour key
    static constexpr std::uint8_t TransparentIndex = 0xFE;   // transparent pixel of 8-bit raw rows

    std::uint32_t flags = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The frame's left edge is drawn at x - originX, its top edge at y - originY.
    std::int32_t originX = 0;
    std::int32_t originY = 0;

    // Reads the fixed fields from the start of bytes; false when fewer than Size bytes.
    bool read(std::span<const std::uint8_t> bytes);

    int bytesPerPixel() const { return (flags & Pixels16) ? 2 : 1; }
    bool hasRawRows() const { return (flags & RawRows) != 0; }
    bool hasFillRuns() const { return (flags & FillRuns) != 0; }
    bool isOpaque() const { return (flags & Opaque) != 0; }
    std::uint16_t colourKey() const { return static_cast<std::uint16_t>(flags >> ColourKeyShift); }
};
