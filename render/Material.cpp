/*
 * Converts a material to and from its 24-byte stored record. Both directions use the same fixed
 * offsets, so a field moved or resized in one must change in the other.
 */
#include "render/Material.h"

#include "core/detail/LittleEndian.h"

bool Material::read(std::span<const std::uint8_t> bytes)
{
    // The check comes before the first assignment, so a short record cannot leave a half-read
    // material. Bytes beyond the record are ignored.
    if (bytes.size() < StoredSize)
        return false;
    bitmapId = detail::loadU16(bytes, 0);
    reserved = detail::loadU16(bytes, 2);
    flags = detail::loadU32(bytes, 4);
    firstTriangle = detail::loadU16(bytes, 8);
    triangleCount = detail::loadU16(bytes, 10);
    baseAlpha = bytes[12];
    alpha = bytes[13];
    firstFrame = bytes[14];
    lastFrame = bytes[15];
    frame = bytes[16];
    framesPerSecond = bytes[17];
    animationMode = bytes[18];
    animationState = bytes[19];
    lastFrameTick = detail::loadU32(bytes, 20);
    return true;
}

// The span's fixed extent guarantees the room, so no size check is needed. The fields cover the 24
// bytes without a gap.
void Material::write(std::span<std::uint8_t, StoredSize> out) const
{
    detail::storeU16(out, 0, bitmapId);
    detail::storeU16(out, 2, reserved);
    detail::storeU32(out, 4, flags);
    detail::storeU16(out, 8, firstTriangle);
    detail::storeU16(out, 10, triangleCount);
    out[12] = baseAlpha;
    out[13] = alpha;
    out[14] = firstFrame;
    out[15] = lastFrame;
    out[16] = frame;
    out[17] = framesPerSecond;
    out[18] = animationMode;
    out[19] = animationState;
    detail::storeU32(out, 20, lastFrameTick);
}
