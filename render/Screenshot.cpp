/*
 * Turns the rows of a locked screen into 0xFFRRGGBB words and hands them, stored low byte first,
 * to a TgaImage for writing. No state is kept between calls; the pixel vector and the file name
 * are all that passes from one step to the next. The screen memory has to stay readable only
 * during the conversion, which copies it.
 */
#include "render/Screenshot.h"

#include <bit>
#include <cstdio>

#include "core/CrashBox.h"
#include "core/detail/LittleEndian.h"
#include "platform/win/FileIo.h"
#include "render/TgaImage.h"

namespace {

// The channel of a pixel under its mask, shifted down to bit 0 and, when widen is set, up to fill
// 8 bits.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask, bool widen)
{
    if (mask == 0)
        return 0;
    // A zero mask has returned by now; countr_zero would give 32 for it, an undefined shift. For
    // mask 0x07E0 the shift is 5.
    std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const int width = std::popcount(mask);
    // Red 31 under mask 0xF800 becomes 31 << 3 = 248, so 16-bit white stays just below 255.
    if (widen && width < 8)
        value <<= 8 - width;
    return value & 0xFF;
}

} // namespace

std::vector<std::uint32_t> convertScreenPixels(const std::uint8_t* bits, int pitch, int width, int height,
                                               const ScreenFormat& format)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    const int bytes = format.bitsPerPixel / 8;
    if (format.bitsPerPixel != 16 && format.bitsPerPixel != 24 && format.bitsPerPixel != 32)
        return pixels;
    for (int y = 0; y < height; ++y) {
        // The pitch counts bytes, and a negative one steps backwards through memory from the first
        // row.
        const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * bytes;
            std::uint32_t red, green, blue;
            if (bytes == 3) {
                red = p[0];
                green = p[1];
                blue = p[2];
            } else {
                const std::uint32_t v = bytes == 2 ? detail::loadU16(std::span<const std::uint8_t>(p, 2), 0)
                                                   : detail::loadU32(std::span<const std::uint8_t>(p, 4), 0);
                red = channel(v, format.redMask, bytes == 2);
                green = channel(v, format.greenMask, bytes == 2);
                blue = channel(v, format.blueMask, bytes == 2);
            }
            pixels[static_cast<std::size_t>(y) * width + x] = blue | (green << 8) | (red << 16) | 0xFF000000u;
        }
    }
    return pixels;
}

bool writeScreenshot(const char* name, const std::vector<std::uint32_t>& pixels, int width, int height)
{
    TgaImage image;
    if (!image.createImage(width, height, 32) || pixels.size() != static_cast<std::size_t>(width) * height)
        return false;
    image.setImageType(2);
    // Low byte first, 0xFF102030 is stored as 30 20 10 FF, the blue, green, red, alpha order of
    // TGA.
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        detail::storeU32(bytes, i * 4, pixels[i]);
    image.setPixels(std::move(bytes));
    return image.writeFile(name);
}

std::string firstFreeScreenshotName(int limit)
{
    char name[32];
    for (int n = 0; n < limit; ++n) {
        std::snprintf(name, sizeof name, "q7-%d.tga", n);
        // A folder of that name has attributes too, so it also counts as taken.
        if (win::getFileAttributes(name) == win::INVALID_FILE_ATTRIBUTES)
            return name;
    }
    logMessage("Screenshot not taken: every name from q7-0.tga to q7-%d.tga is in use", limit - 1);
    return {};
}
