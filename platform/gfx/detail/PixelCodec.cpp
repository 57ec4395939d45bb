/*
 * Converts texels between packed or block-compressed layouts and RGBA, working from the masks and
 * flags of a PixelFormat. The format tests and size functions decide what a layout is and how many
 * bytes it takes; decode, encode and keyMask build on them. Uncompressed texels pass through
 * readTexel or writeTexel as little-endian integers and through expand or reduce per channel,
 * while the DXT codes go to decodeDxt. Nothing is kept between calls, and the caller must supply
 * buffers that cover the given size and pitch.
 */
#include "platform/gfx/detail/PixelCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace gfx::detail {
namespace {

constexpr std::uint32_t kDxt1 = fourCC('D', 'X', 'T', '1');
constexpr std::uint32_t kDxt2 = fourCC('D', 'X', 'T', '2');
constexpr std::uint32_t kDxt3 = fourCC('D', 'X', 'T', '3');
constexpr std::uint32_t kDxt4 = fourCC('D', 'X', 'T', '4');
constexpr std::uint32_t kDxt5 = fourCC('D', 'X', 'T', '5');

struct Channel {
    int shift = 0;
    int bits = 0;
};

// Position and width of a mask's channel: 0xF800 gives shift 11 and 5 bits. The set bits must be
// contiguous. An empty mask gives 0 bits, which expand turns into 255 and reduce into 0.
Channel channelOf(std::uint32_t mask)
{
    if (!mask)
        return {};
    return {std::countr_zero(mask), std::popcount(mask)};
}

std::uint8_t expand(std::uint32_t value, int bits)
{
    if (bits <= 0)
        return 255;
    if (bits >= 8)
        return std::uint8_t(value >> (bits - 8));
    // Half of the divisor is added so the division rounds to nearest. A 5-bit 16 becomes (4080 +
    // 15) / 31 = 132, and reduce brings 132 back to 16.
    const std::uint32_t max = (1u << bits) - 1;
    return std::uint8_t((value * 255 + max / 2) / max);
}

std::uint32_t reduce(std::uint8_t value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return std::uint32_t(value) << (bits - 8);
    const std::uint32_t max = (1u << bits) - 1;
    return (std::uint32_t(value) * max + 127) / 255;
}

std::uint32_t readTexel(const std::uint8_t* p, std::uint32_t bytes)
{
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytes; ++i)
        v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

void writeTexel(std::uint8_t* p, std::uint32_t bytes, std::uint32_t v)
{
    for (std::uint32_t i = 0; i < bytes; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

Rgba from565(std::uint16_t c)
{
    return {expand(c >> 11, 5), expand((c >> 5) & 63, 6), expand(c & 31, 5), 255};
}

// Decodes packed 4 x 4 blocks, in rows of blocks from the top. out must already hold width x
// height texels; there is no pitch.
void decodeDxt(std::uint32_t code, const std::uint8_t* src, std::uint32_t width, std::uint32_t height,
               std::vector<Rgba>& out)
{
    const std::uint32_t bw = std::max(1u, (width + 3) / 4);
    const std::uint32_t bh = std::max(1u, (height + 3) / 4);
    const bool bc1 = code == kDxt1;
    const std::uint32_t blockBytes = bc1 ? 8 : 16;
    for (std::uint32_t by = 0; by < bh; ++by) {
        for (std::uint32_t bx = 0; bx < bw; ++bx) {
            const std::uint8_t* b = src + (by * bw + bx) * blockBytes;
            const std::uint8_t* colour = bc1 ? b : b + 8;
            const std::uint16_t c0 = std::uint16_t(colour[0] | colour[1] << 8);
            const std::uint16_t c1 = std::uint16_t(colour[2] | colour[3] << 8);
            Rgba pal[4] = {from565(c0), from565(c1), {}, {}};
            // The order of the two stored colours picks the mode for kDxt1: c0 above c1 gives two
            // blends at thirds, otherwise one midpoint and a transparent black. The other codes
            // use the thirds in either order, since their alpha is stored apart.
            if (!bc1 || c0 > c1) {
                for (int i = 0; i < 3; ++i) {
                    const std::uint8_t* ch0 = &pal[0].r + i;
                    const std::uint8_t* ch1 = &pal[1].r + i;
                    (&pal[2].r)[i] = std::uint8_t((2 * *ch0 + *ch1 + 1) / 3);
                    (&pal[3].r)[i] = std::uint8_t((*ch0 + 2 * *ch1 + 1) / 3);
                }
            } else {
                for (int i = 0; i < 3; ++i)
                    (&pal[2].r)[i] = std::uint8_t(((&pal[0].r)[i] + (&pal[1].r)[i]) / 2);
                pal[3] = {0, 0, 0, 0};
            }
            std::uint8_t alphas[8] = {};
            if (code == kDxt4 || code == kDxt5) {
                alphas[0] = b[0];
                alphas[1] = b[1];
                // Here too the order picks the mode: six steps between the endpoints, or four
                // steps plus fixed 0 and 255. With endpoints 255 and 0 the first step is (6 * 255
                // + 3) / 7 = 219.
                if (alphas[0] > alphas[1]) {
                    for (int i = 1; i < 7; ++i)
                        alphas[i + 1] = std::uint8_t(((7 - i) * alphas[0] + i * alphas[1] + 3) / 7);
                } else {
                    for (int i = 1; i < 5; ++i)
                        alphas[i + 1] = std::uint8_t(((5 - i) * alphas[0] + i * alphas[1] + 2) / 5);
                    alphas[6] = 0;
                    alphas[7] = 255;
                }
            }
            // Sixteen 3-bit alpha indices fill these 48 bits. For kDxt1 the bytes belong to the
            // colours and the value goes unused, but the read stays inside the 8-byte block.
            std::uint64_t alphaBits = 0;
            for (int i = 0; i < 6; ++i)
                alphaBits |= std::uint64_t(b[2 + i]) << (8 * i);
            const std::uint32_t indices = readTexel(colour + 4, 4);
            for (std::uint32_t y = 0; y < 4; ++y) {
                for (std::uint32_t x = 0; x < 4; ++x) {
                    const std::uint32_t px = bx * 4 + x, py = by * 4 + y;
                    // Blocks at the right and bottom edges can reach past the level; their surplus
                    // texels are dropped, as at width 10, where the third block covers columns 8
                    // to 11.
                    if (px >= width || py >= height)
                        continue;
                    // Texel number in the block. For x 1, y 2 it is 9: colour bits 18 and 19, the
                    // high half of alpha byte 4, or alpha bits 27 to 29.
                    const std::uint32_t t = y * 4 + x;
                    Rgba c = pal[(indices >> (2 * t)) & 3];
                    if (code == kDxt2 || code == kDxt3)
                        c.a = expand((b[t / 2] >> (4 * (t & 1))) & 15, 4);
                    else if (code == kDxt4 || code == kDxt5)
                        c.a = alphas[(alphaBits >> (3 * t)) & 7];
                    out[py * width + px] = c;
                }
            }
        }
    }
}

} // namespace

bool isCompressed(const PixelFormat& f)
{
    if (!(f.flags & kPfFourCC))
        return false;
    return f.fourCC == kDxt1 || f.fourCC == kDxt2 || f.fourCC == kDxt3 || f.fourCC == kDxt4 || f.fourCC == kDxt5;
}

bool isZFormat(const PixelFormat& f)
{
    return (f.flags & kPfZBuffer) && (f.bitCount == 16 || f.bitCount == 24 || f.bitCount == 32);
}

bool isSupportedFormat(const PixelFormat& f)
{
    // The flags are tested in a fixed order and the first one set decides alone, so a layout with
    // an unknown four-character code is refused even if its RGB masks are valid.
    if (f.flags & kPfFourCC)
        return isCompressed(f);
    if (f.flags & kPfZBuffer)
        return isZFormat(f);
    if (f.flags & kPfPaletteIndexed8)
        return f.bitCount == 8;
    if (f.flags & kPfLuminance)
        return f.bitCount == 16 && (f.flags & kPfAlphaPixels) && f.redMask && f.alphaMask;
    if (f.flags & kPfAlpha)
        return f.bitCount == 8;
    if (f.flags & kPfRgb)
        return (f.bitCount == 16 || f.bitCount == 24 || f.bitCount == 32) && f.redMask && f.greenMask && f.blueMask;
    return false;
}

std::uint32_t bytesPerTexel(const PixelFormat& f)
{
    if (isCompressed(f))
        return 0;
    // A 24-bit Z value takes 4 bytes, unlike a 24-bit colour, which takes 3.
    if (f.flags & kPfZBuffer)
        return f.bitCount == 16 ? 2 : 4;
    return std::max(1u, f.bitCount / 8);
}

std::uint32_t levelPitch(const PixelFormat& f, std::uint32_t width)
{
    // For compressed layouts this is one row of blocks, as a height of 1 rounds up to a block:
    // kDxt1 at width 10 gives 3 * 8 = 24. levelBytes calls back here only for uncompressed
    // layouts, so the two do not recurse endlessly.
    if (isCompressed(f))
        return std::uint32_t(levelBytes(f, width, 1));
    return width * bytesPerTexel(f);
}

std::size_t levelBytes(const PixelFormat& f, std::uint32_t width, std::uint32_t height)
{
    if (isCompressed(f)) {
        const std::size_t blocks = std::size_t(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4);
        return blocks * (f.fourCC == kDxt1 ? 8 : 16);
    }
    return std::size_t(levelPitch(f, width)) * height;
}

void decode(const PixelFormat& f, const std::uint8_t* src, std::uint32_t pitch, std::uint32_t width,
            std::uint32_t height, const PaletteEntry* palette, const DecodeKey& key, std::vector<Rgba>& out)
{
    out.assign(std::size_t(width) * height, Rgba{});
    if (isCompressed(f)) {
        decodeDxt(f.fourCC, src, width, height, out);
        return;
    }
    const std::uint32_t bytes = bytesPerTexel(f);
    const Channel r = channelOf(f.redMask), g = channelOf(f.greenMask), b = channelOf(f.blueMask);
    const Channel a = channelOf(f.alphaMask);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = src + std::size_t(y) * pitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t v = readTexel(row + x * bytes, bytes);
            Rgba c;
            if (f.flags & kPfPaletteIndexed8) {
                // Without a palette the index itself serves as a grey level.
                if (palette)
                    c = {palette[v].red, palette[v].green, palette[v].blue, 255};
                else
                    c = {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255};
            } else if (f.flags & kPfLuminance) {
                const std::uint8_t l = expand((v & f.redMask) >> r.shift, r.bits);
                c = {l, l, l, expand((v & f.alphaMask) >> a.shift, a.bits)};
            } else if (f.flags & kPfAlpha) {
                c = {255, 255, 255, std::uint8_t(v)};
            } else {
                c.r = expand((v & f.redMask) >> r.shift, r.bits);
                c.g = expand((v & f.greenMask) >> g.shift, g.bits);
                c.b = expand((v & f.blueMask) >> b.shift, b.bits);
                c.a = (f.flags & kPfAlphaPixels) && f.alphaMask ? expand((v & f.alphaMask) >> a.shift, a.bits) : 255;
            }
            // The key range applies to the packed value as one number, before conversion, because
            // distinct raw values of a wide channel can decode to the same colour. In palette
            // layouts it is thus a range of indices.
            if (key.enabled && v >= key.key.low && v <= key.key.high)
                c.a = 0;
            out[std::size_t(y) * width + x] = c;
        }
    }
}

bool canEncode(const PixelFormat& f)
{
    return isSupportedFormat(f) && !isCompressed(f) && !(f.flags & (kPfPaletteIndexed8 | kPfZBuffer));
}

bool encode(const PixelFormat& f, const Rgba* src, std::uint32_t width, std::uint32_t height, std::uint8_t* dst,
            std::uint32_t pitch)
{
    if (!canEncode(f))
        return false;
    const std::uint32_t bytes = bytesPerTexel(f);
    const Channel r = channelOf(f.redMask), g = channelOf(f.greenMask), b = channelOf(f.blueMask);
    const Channel a = channelOf(f.alphaMask);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = dst + std::size_t(y) * pitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            const Rgba c = src[std::size_t(y) * width + x];
            std::uint32_t v = 0;
            if (f.flags & kPfLuminance) {
                const std::uint8_t l = std::uint8_t((c.r + c.g + c.b + 1) / 3);
                v = reduce(l, r.bits) << r.shift | reduce(c.a, a.bits) << a.shift;
            } else if (f.flags & kPfAlpha) {
                v = c.a;
            } else {
                v = reduce(c.r, r.bits) << r.shift | reduce(c.g, g.bits) << g.shift | reduce(c.b, b.bits) << b.shift;
                if ((f.flags & kPfAlphaPixels) && f.alphaMask)
                    v |= reduce(c.a, a.bits) << a.shift;
            }
            writeTexel(row + x * bytes, bytes, v);
        }
    }
    return true;
}

} // namespace gfx::detail

namespace gfx::detail {

// Same test as in decode, on raw values: compressed data has no per-texel value to compare, so its
// mask stays all 0.
std::vector<std::uint8_t> keyMask(const PixelFormat& f, const std::uint8_t* src, std::uint32_t pitch,
                                  std::uint32_t width, std::uint32_t height, const ColorKey& key)
{
    std::vector<std::uint8_t> mask(std::size_t(width) * height, 0);
    if (isCompressed(f))
        return mask;
    const std::uint32_t bytes = bytesPerTexel(f);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t v = readTexel(src + std::size_t(y) * pitch + x * bytes, bytes);
            mask[std::size_t(y) * width + x] = v >= key.low && v <= key.high;
        }
    return mask;
}

} // namespace gfx::detail
