/*
 * Builds, checks and shrinks 16-bit pictures held whole in a byte vector, their pixels found
 * through a table of row offsets. make writes the headers and that table; size tests them against
 * the vector's length; row then follows the table without a check of its own. So size must have
 * accepted bytes from elsewhere before row is called, as reduce and fillCanvas see to.
 */
#include "scene/ScreenCapture.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Canvas.h"
#include "core/detail/LittleEndian.h"

namespace {

constexpr std::size_t FrameStart = 24;
constexpr std::size_t FrameHeader = 20;

// The smallest power of two that holds v, as an exponent: 640 gives 10, and 512 gives 9 because v
// - 1 is measured. Answering 0 early keeps v = 0 from wrapping round to a width of 32 bits.
std::uint32_t log2Up(std::uint32_t v)
{
    return v <= 1 ? 0 : std::uint32_t(std::bit_width(v - 1));
}

} // namespace

std::vector<std::uint8_t> ScreenCapture::make(int width, int height)
{
    const auto w = std::uint32_t(width), h = std::uint32_t(height);
    const std::size_t frameSize = FrameHeader + 4 * std::size_t(h) + 2 * std::size_t(w) * h;
    std::vector<std::uint8_t> picture(FrameStart + frameSize, 0);
    // Six words of bitmap header and five of frame header, 44 bytes in all. For 640 x 480 the
    // frame is 20 + 1920 + 614400 = 616340 bytes.
    const std::uint32_t words[11] = {w, h, 1, log2Up(h) << 16 | log2Up(w) << 12, std::uint32_t(FrameStart),
                                     std::uint32_t(frameSize), 0x60000400u, w, h, 0, 0};
    for (std::size_t i = 0; i < 11; ++i)
        detail::storeU32(&picture[4 * i], words[i]);
    for (std::uint32_t y = 0; y < h; ++y)
        detail::storeU32(&picture[FrameStart + FrameHeader + 4 * std::size_t(y)],
                         std::uint32_t(FrameHeader + 4 * std::size_t(h) + 2 * std::size_t(w) * y));
    return picture;
}

bool ScreenCapture::size(const std::vector<std::uint8_t>& picture, int& width, int& height)
{
    if (picture.size() < FrameStart + FrameHeader)
        return false;
    const std::uint32_t w = detail::loadU32(&picture[0]);
    const std::uint32_t h = detail::loadU32(&picture[4]);
    if (w == 0 || h == 0 || w > 16384 || h > 16384)
        return false;
    const std::size_t frameSize = picture.size() - FrameStart;
    if (FrameHeader + 4 * std::size_t(h) > frameSize)
        return false;
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::size_t offset = detail::loadU32(&picture[FrameStart + FrameHeader + 4 * std::size_t(y)]);
        // Testing offset first keeps frameSize - offset from wrapping below zero when the offset
        // is too large.
        if (offset > frameSize || 2 * std::size_t(w) > frameSize - offset)
            return false;
    }
    width = int(w);
    height = int(h);
    return true;
}

const std::uint8_t* ScreenCapture::row(const std::vector<std::uint8_t>& picture, int y)
{
    return &picture[FrameStart + detail::loadU32(&picture[FrameStart + FrameHeader + 4 * std::size_t(y)])];
}

std::uint8_t* ScreenCapture::row(std::vector<std::uint8_t>& picture, int y)
{
    return &picture[FrameStart + detail::loadU32(&picture[FrameStart + FrameHeader + 4 * std::size_t(y)])];
}

std::vector<std::uint8_t> ScreenCapture::reduce(const std::vector<std::uint8_t>& picture)
{
    int width = 0, height = 0;
    if (!size(picture, width, height))
        return {};
    std::vector<std::uint8_t> reduced = make(StillWidth, StillHeight);
    struct Sums {
        std::uint32_t red = 0, green = 0, blue = 0, count = 0;
    };
    std::vector<Sums> sums(StillWidth);
    int written = 0;
    // Source rows pile up in sums until the next target row is due: with 960 rows, 480 * 1 / 960 =
    // 0 after the first goes on, and 480 * 2 / 960 = 1 after the second writes row 0.
    for (int i = 0; i < height && written < StillHeight; ++i) {
        const std::uint8_t* source = row(picture, i);
        for (int j = 0; j < width; ++j) {
            const std::uint32_t p = detail::loadU16(source + 2 * j);
            Sums& s = sums[std::size_t(std::int64_t(StillWidth) * j / width)];
            // Channels are summed in place, unshifted; the masks after the division drop fractions
            // that would spill into the channel below. Reds 0xF800 and 0xF000 average 0xF400 and
            // become 0xF000.
            s.red += p & 0xF800;
            s.green += p & 0x07E0;
            s.blue += p & 0x001F;
            ++s.count;
        }
        if (std::int64_t(StillHeight) * (i + 1) / height <= written)
            continue;
        std::uint8_t* target = row(reduced, written++);
        for (int k = 0; k < StillWidth; ++k) {
            Sums& s = sums[std::size_t(k)];
            // A column no source pixel fell into (a picture narrower than 640) stays black.
            const std::uint32_t p =
                s.count ? ((s.red / s.count) & 0xF800) | ((s.green / s.count) & 0x07E0) | ((s.blue / s.count) & 0x001F)
                        : 0;
            detail::storeU16(target + 2 * k, std::uint16_t(p));
            s = Sums{};
        }
    }
    return reduced;
}

bool ScreenCapture::fillCanvas(const std::vector<std::uint8_t>& picture, Canvas& canvas)
{
    int width = 0, height = 0;
    if (!size(picture, width, height) || width != canvas.width || height != canvas.height ||
        canvas.bitsPerPixel != 16 || !canvas.pixels)
        return false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = row(picture, y);
        // The pitch counts pixels, not bytes, as it is added to a 16-bit pointer.
        auto* target = reinterpret_cast<std::uint16_t*>(canvas.pixels) + std::size_t(y) * std::size_t(canvas.pitch);
        for (int x = 0; x < width; ++x)
            target[x] = detail::loadU16(source + 2 * x);
    }
    return true;
}
