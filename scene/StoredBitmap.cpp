/*
 * Finds frames, row tables and mip levels inside the raw bytes of a bitmap, and unpacks its packed
 * header words into a BitmapInfo. A frame's header is read first, tableEnd then tells where the
 * table behind it stops, and offsets taken from the bytes are compared with the span's size before
 * they are used or answered. Failure comes back as an empty span, an empty optional or false.
 * Offsets are relative to the frame's span, not to the whole bitmap.
 */
#include "scene/StoredBitmap.h"

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/detail/LittleEndian.h"
#include "render/BitmapInfo.h"

namespace {

constexpr std::uint32_t Texels16 = 0x400;

// Bytes of the row (or mip) table after the frame header; empty when a size is negative.
std::optional<std::uint64_t> tableEnd(const BitmapFrameHeader& header)
{
    if (header.width < 0 || header.height < 0)
        return std::nullopt;
    // The sum is made in 64 bits: a height near 2^31 gives about 8 GiB, which then fails the size
    // test, where 32 bits would wrap to a small number and pass it.
    return BitmapFrameHeader::Size + 4ull * static_cast<std::uint64_t>(header.height);
}

} // namespace

std::span<const std::uint8_t> StoredBitmap::frame(std::span<const std::uint8_t> bitmap, int index)
{
    BitmapHeader header;
    if (!header.read(bitmap))
        return {};
    if (index < 0 || index >= header.frameCount)
        index = 0;
    return BitmapHeader::findFrame(bitmap, index);
}

bool StoredBitmap::rowsInside(std::span<const std::uint8_t> frame)
{
    BitmapFrameHeader header;
    if (!header.read(frame))
        return false;
    const std::optional<std::uint64_t> end = tableEnd(header);
    // The whole table must fit before the loop reads it, since the loop does not test its own
    // reads.
    if (!end || *end > frame.size())
        return false;
    for (std::int32_t row = 0; row < header.height; ++row) {
        const std::uint32_t offset = detail::loadU32(frame, BitmapFrameHeader::Size + 4u * static_cast<std::size_t>(row));
        // A row may not start inside the header or the table either, hence the lower bound.
        if (offset < *end || offset >= frame.size())
            return false;
    }
    return true;
}

std::optional<std::size_t> StoredBitmap::mipOffset(std::span<const std::uint8_t> frame, int level, bool compressed)
{
    BitmapFrameHeader header;
    if (level < 0 || level > 31 || !header.read(frame))
        return std::nullopt;
    std::uint64_t offset = 0;
    if (compressed) {
        const std::uint64_t entry = BitmapFrameHeader::Size + 4ull * static_cast<unsigned>(level);
        if (entry + 4 > frame.size())
            return std::nullopt;
        offset = detail::loadU32(frame, static_cast<std::size_t>(entry));
    } else {
        if (!rowsInside(frame))
            return std::nullopt;
        const std::uint64_t texelBytes = (header.flags & Texels16) ? 2 : 1;
        // rowsInside has already found a table end for this same header, so the optional holds a
        // value.
        offset = *tableEnd(header);
        const auto width = static_cast<std::uint64_t>(header.width);
        const auto height = static_cast<std::uint64_t>(header.height);
        // For 64 x 32 texels of one byte, level 2 starts 2048 + 512 = 2560 bytes after the table.
        // Level 0 adds nothing, and neither does a level whose width or height has shifted down to
        // 0.
        for (int k = 0; k < level; ++k)
            offset += (width >> k) * (height >> k) * texelBytes;
    }
    if (offset >= frame.size())
        return std::nullopt;
    return static_cast<std::size_t>(offset);
}

bool StoredBitmap::describe(std::span<const std::uint8_t> bitmap, BitmapInfo& info)
{
    BitmapHeader header;
    BitmapFrameHeader first;
    if (!header.read(bitmap) || !first.read(frame(bitmap, 0)))
        return false;
    info = describe(header, first);
    return true;
}

BitmapInfo StoredBitmap::describe(const BitmapHeader& header, const BitmapFrameHeader& first)
{
    BitmapInfo info;
    info.frameFlagByte = static_cast<std::uint8_t>(first.flags);
    info.texelLayout = static_cast<std::uint8_t>((first.flags >> 8) & 3);
    info.texels16 = (first.flags >> 10) & 1;
    info.frameFlag11 = (first.flags >> 11) & 1;
    // The cast keeps bits 12 to 27 and drops the ones above, which are read one by one below.
    info.colourKey = static_cast<std::uint16_t>(first.flags >> 12);
    info.frameFlag28 = (first.flags >> 28) & 1;
    info.frameFlag29 = (first.flags >> 29) & 1;
    info.noColourKey = (first.flags >> 30) & 1;
    info.formatClass = header.packed & 7;
    info.formatSwitch = (header.packed >> 3) & 1;
    info.formatByte = static_cast<std::uint8_t>(header.packed >> 4);
    info.log2Width = (header.packed >> 12) & 15;
    info.log2Height = (header.packed >> 16) & 15;
    info.packedHigh = (header.packed >> 20) & 15;
    info.lastFrame = static_cast<std::uint8_t>(header.packed >> 24);
    info.mipLevels = header.mipLevels;
    info.valid = 1;
    info.frameWidth = static_cast<std::uint32_t>(first.width);
    info.frameHeight = static_cast<std::uint32_t>(first.height);
    info.frameWord12 = static_cast<std::uint32_t>(first.originX);
    info.frameWord16 = static_cast<std::uint32_t>(first.originY);
    info.width = header.width;
    info.height = header.height;
    info.frameCount = header.frameCount;
    info.compressed = header.flags & 1;
    return info;
}
