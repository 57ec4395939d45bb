/*
 * Converts a bitmap's record between its 48 stored bytes and its fields, and derives from it what
 * the renderer needs: the colour key as RGB and a TextureSourceInfo. Reading and writing use the
 * same fixed offsets, so a record that is read and written back keeps its reserved values too; an
 * offset changed in one must change in the other. Wider fields go through the little-endian
 * helpers, not a struct copy, so padding and host byte order play no part. The valid byte is
 * carried along but not tested here.
 */
#include "render/BitmapInfo.h"
#include "render/TextureBitmapSource.h"

#include "core/detail/LittleEndian.h"

BitmapInfoSource::~BitmapInfoSource() = default;

bool BitmapInfo::read(std::span<const std::uint8_t> bytes)
{
    // A longer span is accepted; what follows the first 48 bytes is ignored.
    if (bytes.size() < StoredSize)
        return false;
    frameFlagByte = bytes[0];
    texelLayout = bytes[1];
    formatClass = bytes[2];
    formatByte = bytes[3];
    log2Width = bytes[4];
    log2Height = bytes[5];
    packedHigh = bytes[6];
    lastFrame = bytes[7];
    mipLevels = bytes[8];
    formatSwitch = bytes[9];
    texels16 = bytes[10];
    frameFlag11 = bytes[11];
    frameFlag28 = bytes[12];
    frameFlag29 = bytes[13];
    noColourKey = bytes[14];
    valid = bytes[15];
    colourKey = detail::loadU16(bytes, 16);
    reserved = detail::loadU16(bytes, 18);
    frameWidth = detail::loadU32(bytes, 20);
    frameHeight = detail::loadU32(bytes, 24);
    frameWord12 = detail::loadU32(bytes, 28);
    frameWord16 = detail::loadU32(bytes, 32);
    width = detail::loadU32(bytes, 36);
    height = detail::loadU32(bytes, 40);
    frameCount = detail::loadU16(bytes, 44);
    compressed = bytes[46];
    reserved47 = bytes[47];
    return true;
}

void BitmapInfo::write(std::span<std::uint8_t, StoredSize> out) const
{
    // A field's position in this list is its stored offset, so the order must match bytes[0] to
    // bytes[15] in read.
    const std::uint8_t head[16] = {frameFlagByte, texelLayout, formatClass, formatByte, log2Width,   log2Height,
                                   packedHigh,    lastFrame,   mipLevels,   formatSwitch, texels16,   frameFlag11,
                                   frameFlag28,   frameFlag29, noColourKey, valid};
    for (std::size_t i = 0; i < 16; ++i)
        out[i] = head[i];
    detail::storeU16(out, 16, colourKey);
    detail::storeU16(out, 18, reserved);
    detail::storeU32(out, 20, frameWidth);
    detail::storeU32(out, 24, frameHeight);
    detail::storeU32(out, 28, frameWord12);
    detail::storeU32(out, 32, frameWord16);
    detail::storeU32(out, 36, width);
    detail::storeU32(out, 40, height);
    detail::storeU16(out, 44, frameCount);
    out[46] = compressed;
    out[47] = reserved47;
}

std::uint32_t BitmapInfo::colourKeyRgb() const
{
    const std::uint32_t r = colourKey >> 11;
    const std::uint32_t g = (colourKey >> 5) & 0x3F;
    const std::uint32_t b = colourKey & 0x1F;
    // Adding the top bits back in lets a full field reach 255: green 63 gives 252 + 3. Key 0x07E0
    // thus becomes 0x00FF00 here, but 0x00FC08 by the formula below.
    if (texels16)
        return ((r * 8 + r / 4) << 16) | ((g * 4 + g / 16) << 8) | (b * 8 + b / 4);
    return r * 524288 + g * 1024 + b * 8 + 8;
}

// Flag bytes become bools, any non-zero value counting as set. The colour key is passed on in its
// packed 5-6-5 form, not through colourKeyRgb.
TextureSourceInfo textureSourceInfo(const BitmapInfo& info)
{
    TextureSourceInfo out;
    out.flagByte = info.frameFlagByte;
    out.texelLayout = info.texelLayout;
    out.log2Width = info.log2Width;
    out.log2Height = info.log2Height;
    out.mipLevels = info.mipLevels;
    out.sixteenBit = info.texels16 != 0;
    out.bit11 = info.frameFlag11 != 0;
    out.bit28 = info.frameFlag28 != 0;
    out.bit29 = info.frameFlag29 != 0;
    out.noColourKey = info.noColourKey != 0;
    out.compressed = info.compressed != 0;
    out.colourKey = info.colourKey;
    out.frameWidth = info.frameWidth;
    out.frameHeight = info.frameHeight;
    out.frameWord12 = info.frameWord12;
    out.frameWord16 = info.frameWord16;
    out.width = info.width;
    out.height = info.height;
    return out;
}
