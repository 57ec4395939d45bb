/*
 * Decodes the little-endian head of a stored frame, filling the five fields only once all 20 bytes
 * are present.
 */
#include "core/BitmapFrameHeader.h"

#include "core/detail/LittleEndian.h"

bool BitmapFrameHeader::read(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < Size)
        return false;
    flags = detail::loadU32(bytes, 0);
    width = detail::loadI32(bytes, 4);
    height = detail::loadI32(bytes, 8);
    originX = detail::loadI32(bytes, 12);
    originY = detail::loadI32(bytes, 16);
    return true;
}
