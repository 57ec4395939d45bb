#pragma once
// Checked access to the parts of a stored bitmap (header, frame table, frames, row tables and mip
// levels). Every offset read from the bytes is checked against them: what lies outside reads as
// nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct BitmapFrameHeader;
struct BitmapHeader;
struct BitmapInfo;

class StoredBitmap {
public:
    // The bytes of frame index (a frame at or beyond the frame count reads frame 0); empty when the
    // header, table entry or frame lies outside bitmap.
    static std::span<const std::uint8_t> frame(std::span<const std::uint8_t> bitmap, int index);

    // Offset within the frame of the first texel of mip level `level`: after the row table and the
    // levels before it, or for compressed frames the level's entry of the mip table. Empty when
    // the header or table is short, a row lies outside the frame, or the offset is not below the
    // frame's size.
    static std::optional<std::size_t> mipOffset(std::span<const std::uint8_t> frame, int level, bool compressed);

    // True when the frame's header and row table lie inside it and every row starts inside it.
    static bool rowsInside(std::span<const std::uint8_t> frame);

    // The info record of a bitmap from its header and first frame (mip levels as stored); false and
    // the record untouched when either cannot be read.
    static bool describe(std::span<const std::uint8_t> bitmap, BitmapInfo& info);
    // The info record of a bitmap header with the facts of one of its frames.
    static BitmapInfo describe(const BitmapHeader& header, const BitmapFrameHeader& frame);
};
