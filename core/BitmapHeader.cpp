/*
 * Decodes a stored bitmap's head and locates single frames through the table behind it, checking
 * each range against the bitmap's bytes before it is used.
 */
#include "core/BitmapHeader.h"

#include "core/detail/LittleEndian.h"

bool BitmapHeader::read(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < Size)
        return false;
    width = detail::loadU16(bytes, 0);
    mipLevels = bytes[2];
    height = detail::loadU16(bytes, 4);
    flags = bytes[6];
    frameCount = detail::loadU16(bytes, 8);
    packed = detail::loadU32(bytes, 12);
    return true;
}

std::span<const std::uint8_t> BitmapHeader::findFrame(std::span<const std::uint8_t> bitmap, int index)
{
    BitmapHeader header;
    if (!header.read(bitmap) || index < 0 || index >= header.frameCount)
        return {};
    const std::size_t entry = Size + static_cast<std::size_t>(index) * FrameEntrySize;
    if (entry + FrameEntrySize > bitmap.size())
        return {};
    // Widened to 64 bits so the sum cannot wrap: offset 0xFFFFFFF0 plus size 0x20 would come to
    // 0x10 in 32 bits and pass the test.
    const std::uint64_t offset = detail::loadU32(bitmap, entry);
    const std::uint64_t size = detail::loadU32(bitmap, entry + 4);
    if (offset + size > bitmap.size())
        return {};
    return bitmap.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
}
