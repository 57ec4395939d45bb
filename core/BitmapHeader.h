#pragma once
// The 16-byte head of a stored bitmap (little-endian), followed by a frame table of 8-byte entries
// {offset from the bitmap's start, size} and the frames.

#include <cstddef>
#include <cstdint>
#include <span>

struct BitmapHeader {
    static constexpr std::size_t Size = 16;
    static constexpr std::size_t FrameEntrySize = 8;

    std::uint16_t width = 0;
    std::uint8_t mipLevels = 0;   // levels below the full-size one
    std::uint16_t height = 0;
    std::uint8_t flags = 0;       // bit 0: frames in the rasterizer's compressed form
    std::uint16_t frameCount = 0;
    std::uint32_t packed = 0;     // format fields, log2 sizes and the last frame index

    // Reads the fixed fields from the start of bytes; false when fewer than Size bytes.
    bool read(std::span<const std::uint8_t> bytes);

    // The bytes of frame index of the stored bitmap, as its frame table gives them; empty when the
    // header is short, index is not below the frame count, or the table entry or the frame it names
    // lies outside bitmap.
    static std::span<const std::uint8_t> findFrame(std::span<const std::uint8_t> bitmap, int index);
};
