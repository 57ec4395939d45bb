// The Direct3D 7 back end's screenshots, screen captures and debug page.
#include "render/D3D7Rasterizer.h"

#include "core/detail/LittleEndian.h"
#include "platform/gfx/Surface.h"
#include "render/Screenshot.h"

#include <bit>
#include <cstring>

using namespace gfx;

namespace d3d7rasterizerscreen {

// log2 of n, rounded up.
std::uint32_t log2Up(std::uint32_t n)
{
    // Taking one off first keeps exact powers of two where they are: 512 gives 9 and 513 gives 10.
    // Zero is caught beforehand, as it would wrap to the largest value.
    return n <= 1 ? 0 : static_cast<std::uint32_t>(std::bit_width(n - 1));
}

// A channel of the pixel moved into a 5-6-5 field of the given width.
std::uint32_t field(std::uint32_t pixel, std::uint32_t mask, int bits)
{
    // A channel the format lacks has no lowest bit to shift down to, so it reads as zero.
    if (mask == 0)
        return 0;
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const int width = std::popcount(mask);
    // Wider channels lose their low bits and narrower ones are filled with zeros: 200 in 8 bits
    // becomes 25 in 5, and 31 in 5 bits becomes 62 in 6. The mask's bits must be contiguous.
    return width >= bits ? value >> (width - bits) : value << (bits - width);
}

// Writes the low byte first whatever the machine's byte order. The buffer must already reach four
// bytes past the position.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

// The template for the debug page. The number of entries must match the array size, because a
// missing one would be a null pointer when the lines become strings. A hex escape takes in all hex
// digits after it, so text such as "2D" or "Alpha" needs the space before it.
const char* const debugLines[25] = {
    "                              DirectX7 Rasterizer Info",
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA Type              \xBA Texture Count \xB3 Poly Count  \xB3 Vertex Count \xB3 TriListNode Count  \xBA",
    "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB9",
    "\xBA Solid             \xBA  xxxxx        \xB3  xxxxx      \xB3               \xB3  xxxxxx            \xBA",
    "\xBA 2D                \xBA  xxxxx        \xB3  xxxxx      \xB3               \xB3  xxxxxx            \xBA",
    "\xBA Alpha             \xBA  xxxxx        \xB3  xxxxx      \xB3  xxxxxx       \xB3  xxxxxx            \xBA",
    "\xBA OverBright        \xBA               \xB3  xxxxx      \xB3               \xB3  xxxxxx            \xBA",
    "\xBA Free              \xBA               \xB3             \xB3               \xB3  xxxxxx            \xBA",
    "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD7\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6",
    "\xBA RenderPushedTris called: xxx times                      Total: xxxxxxx              \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
    "",
    "                              DirectX7 Texture Cache Info",
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA # of Texture Nodes Used         : xxxxx  \xBA",
    "\xBA # of Texture Nodes in Dead Pool : xxxxx  \xBA",
    "\xBA # of Texture Nodes Free         : xxxxx  \xBA",
    "\xBA # of Texture Nodes Total        : xxxxx  \xBA",
    "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6",
    "\xBA # of CreateSurface calls : xxxxxxxx      \xBA",
    "\xBA # of ReleaseSurface calls: xxxxxxxx      \xBA",
    "\xBA                                           \xBA",
    "\xBA # of Surfaces created    : xxxxxxxx      \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

} // namespace d3d7rasterizerscreen

// Saves what is on the primary surface. False covers a device that is not ready, a missing surface
// or name, a failed lock and a failed write.
bool D3D7Rasterizer::saveScreenshot(const char* fileName)
{
    if (!ready() || !primary_ || !fileName)
        return false;
    SurfaceDesc desc;
    const Result r = primary_->lock(nullptr, &desc, kLockReadOnly | kLockWait, nullptr);
    if (failed(r)) {
        fail("Unable to Lock Primary Buffer!", r);
        return false;
    }
    // Surface and screen can differ in size, so the smaller extent is read and the copy stays
    // within the locked memory.
    const int width = std::min<int>(screenWidth(), int(desc.width));
    const int height = std::min<int>(screenHeight(), int(desc.height));
    ScreenFormat format;
    format.bitsPerPixel = int(desc.pixelFormat.bitCount);
    format.redMask = desc.pixelFormat.redMask;
    format.greenMask = desc.pixelFormat.greenMask;
    format.blueMask = desc.pixelFormat.blueMask;
    // The pixels are copied out while the surface is locked, since the pointer is valid only until
    // unlock. The file is written afterwards, so the lock is not held during disk work.
    const auto pixels = convertScreenPixels(static_cast<const std::uint8_t*>(desc.surface), desc.pitch, width,
                                            height, format);
    primary_->unlock(nullptr);
    return writeScreenshot(fileName, pixels, width, height);
}

// Returns the screen as a bitmap in memory: 24 bytes of header, then a frame with 20 bytes of its
// own, one offset per row and 16-bit pixels. An empty vector means the capture failed.
std::vector<std::uint8_t> D3D7Rasterizer::captureScreen(bool backBuffer)
{
    Surface* surface = backBuffer ? back_ : primary_;
    if (!ready() || !surface)
        return {};
    SurfaceDesc desc;
    const Result r = surface->lock(nullptr, &desc, kLockReadOnly | kLockWait, nullptr);
    if (failed(r)) {
        fail(backBuffer ? nullptr : "Unable to Lock Primary Buffer!", r);
        return {};
    }
    const std::uint32_t width = std::min<std::uint32_t>(std::uint32_t(screenWidth()), desc.width);
    const std::uint32_t height = std::min<std::uint32_t>(std::uint32_t(screenHeight()), desc.height);
    // At 640 by 480 the frame's header takes 20 + 4 * 480 = 1940 bytes, and with 614400 bytes of
    // pixels the frame comes to 616340. The bitmap's own 24 bytes are added on top.
    const std::size_t header = 20 + 4 * std::size_t(height);
    const std::size_t total = header + 2 * std::size_t(width) * height;
    std::vector<std::uint8_t> bitmap(total + 24, 0);
    // The first six words go to the bitmap's header and the last five to the frame's. The fourth
    // packs the rounded-up logarithms of the size: 640 by 480 gives 9 << 16 | 10 << 12.
    const std::uint32_t words[11] = {width, height, 1, d3d7rasterizerscreen::log2Up(height) << 16 | d3d7rasterizerscreen::log2Up(width) << 12, 24,
                                     std::uint32_t(total), 0x60000400u, width, height, 0, 0};
    // The bitmap's own header, then the frame: its row offsets and 5-6-5 pixels.
    for (int i = 0; i < 6; ++i)
        d3d7rasterizerscreen::put32(bitmap, std::size_t(i) * 4, words[i]);
    const std::size_t frame = 24;
    for (int i = 0; i < 5; ++i)
        d3d7rasterizerscreen::put32(bitmap, frame + std::size_t(i) * 4, words[6 + i]);
    const PixelFormat& f = desc.pixelFormat;
    const int bytes = int(f.bitCount) / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t rowAt = header + 2 * std::size_t(width) * y;
        // Row offsets count from the start of the frame, not of the bitmap. At 640 by 480 row 0
        // lies at 1940 and row 1 at 3220, and the pixel writes below add the 24 bytes in front.
        d3d7rasterizerscreen::put32(bitmap, frame + 20 + 4 * std::size_t(y), std::uint32_t(rowAt));
        // Rows are stepped by the surface's pitch, which can be larger than the width in bytes.
        // The signed product also allows a negative pitch.
        const auto* row = static_cast<const std::uint8_t*>(desc.surface) + std::ptrdiff_t(y) * desc.pitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + std::size_t(x) * std::size_t(bytes);
            std::uint32_t pixel = 0;
            if (bytes == 2 || bytes == 4) {
                // Copying the bytes avoids a misaligned read and leaves the unused upper bytes of
                // a 16-bit pixel at zero.
                std::memcpy(&pixel, p, std::size_t(bytes));
                pixel = d3d7rasterizerscreen::field(pixel, f.redMask, 5) << 11 | d3d7rasterizerscreen::field(pixel, f.greenMask, 6) << 5 |
                        d3d7rasterizerscreen::field(pixel, f.blueMask, 5);
            } else if (bytes == 3) {
                pixel = std::uint32_t(p[0] >> 3) << 11 | std::uint32_t(p[1] >> 2) << 5 | std::uint32_t(p[2] >> 3);
            }
            const std::size_t at = frame + rowAt + 2 * std::size_t(x);
            // Stored low byte first, like the header words.
            bitmap[at] = std::uint8_t(pixel);
            bitmap[at + 1] = std::uint8_t(pixel >> 8);
        }
    }
    surface->unlock(nullptr);
    return bitmap;
}

// Rebuilds the page from the template, which itself stays unchanged. Only the generation digit is
// filled in; the x placeholders remain as they are.
void D3D7Rasterizer::printDebugPage()
{
    debugPage_.assign(std::begin(d3d7rasterizerscreen::debugLines), std::end(d3d7rasterizerscreen::debugLines));
    // The character seven places into "DirectX7" is the digit, replaced in both headings by
    // generation_. Lines without that text are left alone.
    for (std::string& line : debugPage_)
        if (const auto at = line.find("DirectX7"); at != std::string::npos)
            line[at + 7] = generation_;
}

void D3D7Rasterizer::clearDebugPage()
{
    debugPage_.clear();
}
