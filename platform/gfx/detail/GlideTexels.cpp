/*
 * Computes the sizes of texture levels and turns raw texels into RGBA8 bytes. glideLevelSize and
 * glideBytesPerTexel give the dimensions, and glideMipChainBytes adds them up over a range of
 * levels. glideDecode converts one level whose size the caller passes in. The functions keep no
 * state, so calls can come in any order.
 */
#include "platform/gfx/detail/GlideTexels.h"

#include <algorithm>

namespace gfx::detail {

using namespace gfx::glide;

void glideLevelSize(int lod, int aspect, int& width, int& height)
{
    // Each lod step halves the long side, from 256 at 0 to 1 at 8. Aspects below 3 shrink the
    // height, those above 3 the width: lod 2 with aspect 1 gives 64 x 16.
    const int longSide = 256 >> std::clamp(lod, 0, 8);
    aspect = std::clamp(aspect, 0, 6);
    width = longSide;
    height = longSide;
    if (aspect < 3)
        height = std::max(1, longSide >> (3 - aspect));
    else if (aspect > 3)
        width = std::max(1, longSide >> (aspect - 3));
}

int glideBytesPerTexel(int format)
{
    return format >= 8 ? 2 : 1;
}

std::uint32_t glideMipChainBytes(int smallLod, int largeLod, int aspect, int format)
{
    std::uint32_t total = 0;
    // A smaller lod is a larger level, so the count runs upwards from largeLod; if that lies above
    // smallLod after clamping, the result is 0. Square one-byte levels 6 to 8 take 16, 8 and 8
    // bytes, 32 in all.
    for (int lod = std::clamp(largeLod, 0, 8); lod <= std::clamp(smallLod, 0, 8); ++lod) {
        int w = 0, h = 0;
        glideLevelSize(lod, aspect, w, h);
        const std::uint32_t bytes = std::uint32_t(w * h * glideBytesPerTexel(format));
        total += (bytes + 7u) & ~7u;
    }
    return total;
}

void glideDecode(const std::uint8_t* bytes, int width, int height, int format, const std::uint32_t* palette,
                 bool keyed, std::uint32_t key, std::vector<std::uint8_t>& rgba)
{
    const int n = width * height;
    rgba.assign(std::size_t(n) * 4, 0);
    const bool hasAlpha = format == kTexAlpha8 || format == kTexAlphaIntensity44 || format == kTexArgb1555 ||
                          format == kTexArgb4444 || format == kTexAlphaIntensity88;
    for (int i = 0; i < n; ++i) {
        std::uint32_t r = 0, g = 0, b = 0, a = 255;
        if (glideBytesPerTexel(format) == 1) {
            const std::uint8_t t = bytes[i];
            switch (format) {
            case kTexAlpha8:
                r = g = b = 255;
                a = t;
                break;
            case kTexAlphaIntensity44:
                r = g = b = (t & 0xF) * 17u;
                a = (t >> 4) * 17u;
                break;
            case kTexPalette8: {
                const std::uint32_t c = palette[t];
                r = (c >> 16) & 0xFF;
                g = (c >> 8) & 0xFF;
                b = c & 0xFF;
                break;
            }
            default:
                r = g = b = t;
                break;
            }
        } else {
            const std::uint32_t t = std::uint32_t(bytes[2 * i]) | std::uint32_t(bytes[2 * i + 1]) << 8;
            switch (format) {
            case kTexRgb565:
                r = (t >> 11) << 3;
                g = ((t >> 5) & 0x3F) << 2;
                b = (t & 0x1F) << 3;
                break;
            case kTexArgb1555:
                a = (t & 0x8000) ? 255 : 0;
                r = ((t >> 10) & 0x1F) << 3;
                g = ((t >> 5) & 0x1F) << 3;
                b = (t & 0x1F) << 3;
                break;
            case kTexArgb4444:
                a = (t >> 12) * 17u;
                r = ((t >> 8) & 0xF) * 17u;
                g = ((t >> 4) & 0xF) * 17u;
                b = (t & 0xF) * 17u;
                break;
            case kTexAlphaIntensity88:
                a = t >> 8;
                r = g = b = t & 0xFF;
                break;
            default:
                r = g = b = t & 0xFF;
                break;
            }
        }
        // The key is compared with the expanded colour, and 5- and 6-bit channels are only shifted
        // up: a white 565 texel becomes 0xF8FCF8 and does not match a key of 0xFFFFFF. Formats
        // with their own alpha ignore the key.
        if (keyed && !hasAlpha)
            a = ((r << 16 | g << 8 | b) == (key & 0xFFFFFF)) ? 0 : 255;
        std::uint8_t* out = &rgba[std::size_t(i) * 4];
        out[0] = std::uint8_t(r);
        out[1] = std::uint8_t(g);
        out[2] = std::uint8_t(b);
        out[3] = std::uint8_t(a);
    }
}

} // namespace gfx::detail
