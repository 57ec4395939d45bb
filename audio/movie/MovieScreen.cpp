/*
 * Runs a 640x480 exclusive DirectDraw screen for movie frames. open takes the window, changes the
 * mode and builds a primary surface with one back buffer; present converts a frame into that back
 * buffer and flips it into view; close undoes the mode and cooperative level and frees the
 * objects. The mask helpers translate between 0x00RRGGBB and whatever pixel format the surface
 * reports. directDraw_ being non-null is what marks the screen as open.
 */
#include "audio/movie/MovieScreen.h"

#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Surface.h"
#include "platform/win/MessageBox.h"

#include <bit>
#include <cstring>

namespace moviescreen {

// Full screen, reboot allowed, exclusive.
constexpr std::uint32_t MovieCooperation = 0x13;

void warn(const char* text, const char* caption)
{
    win::messageBox(nullptr, text, caption, win::MB_ICONEXCLAMATION);
}

// One channel of 0x00RRGGBB (shift 16, 8 or 0) placed in a mask.
std::uint32_t toMask(std::uint32_t rgb, int shift, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    // Assumes the mask's bits are contiguous. For a red value of 200 and mask 0xF800, width is 5
    // and low is 11: 200 >> 3 is 25, and 25 << 11 gives 0xC800.
    const std::uint32_t value = (rgb >> shift) & 0xFF;
    const int width = std::popcount(mask);
    const int low = std::countr_zero(mask);
    const std::uint32_t scaled = width >= 8 ? value << (width - 8) : value >> (8 - width);
    return (scaled << low) & mask;
}

// The reverse of toMask, though narrow channels lose low bits on the way. A 5-bit 25 becomes 200 |
// 6 = 206, and 31 becomes 248 | 7 = 255. Under 4 bits nothing is repeated, since the shift 2 *
// width - 8 would be negative.
std::uint32_t fromMask(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int width = std::popcount(mask);
    const std::uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    if (width >= 8)
        return value >> (width - 8);
    // Narrow channels repeat their top bits below, so that full scale reads 255.
    return (value << (8 - width)) | (width >= 4 ? value >> (2 * width - 8) : 0);
}

} // namespace moviescreen

MovieScreen::~MovieScreen()
{
    close();
}

bool MovieScreen::open(win::HWND window)
{
    // Opening again first gives back whatever an earlier open took.
    close();
    if (gfx::failed(gfx::directDrawCreateEx(nullptr, &directDraw_))) {
        directDraw_ = nullptr;
        moviescreen::warn("Couldn't create DirectDraw Surface for movie!", "Tavorin Error!");
        return false;
    }
    // Kept because close needs the window to return it to the normal cooperative level.
    window_ = window;
    if (gfx::failed(directDraw_->setCooperativeLevel(window, moviescreen::MovieCooperation))) {
        moviescreen::warn("Couldn't set CooperativeLevel", "DirectDraw Error");
        // Each failure undoes just what has been done so far. Here neither mode nor level has
        // changed, so releasing is enough; the next two also reset the level, and the last calls
        // close to restore the mode as well.
        release();
        return false;
    }
    gfx::SurfaceDesc mode;
    if (gfx::failed(directDraw_->getDisplayMode(&mode))) {
        moviescreen::warn("Couldn't get display mode", "DirectDraw Error");
        directDraw_->setCooperativeLevel(window, gfx::kCoopNormal);
        release();
        return false;
    }
    // The depth found is passed on, so only the resolution is requested anew.
    if (gfx::failed(directDraw_->setDisplayMode(Width, Height, mode.pixelFormat.bitCount, 0, 0))) {
        moviescreen::warn("Couldn't set display mode to 640x480 for movie!", "Tavorin Error!");
        directDraw_->setCooperativeLevel(window, gfx::kCoopNormal);
        release();
        return false;
    }
    gfx::SurfaceDesc desc;
    desc.flags = gfx::kSdCaps | gfx::kSdBackBufferCount;
    desc.caps.caps = gfx::kCapsPrimarySurface | gfx::kCapsFlip | gfx::kCapsComplex | gfx::kCapsVideoMemory;
    desc.backBufferCount = 1;
    gfx::SurfaceCaps backCaps{gfx::kCapsBackBuffer};
    // The order of the test matters: primary_ is used only once createSurface has succeeded.
    if (gfx::failed(directDraw_->createSurface(&desc, &primary_, nullptr))
        || gfx::failed(primary_->getAttachedSurface(&backCaps, &back_))) {
        moviescreen::warn("Couldn't create DirectDraw Surface for movie!", "Tavorin Error!");
        close();
        return false;
    }
    return true;
}

void MovieScreen::close()
{
    if (!directDraw_)
        return;
    directDraw_->restoreDisplayMode();
    directDraw_->setCooperativeLevel(window_, gfx::kCoopNormal);
    release();
}

void MovieScreen::release()
{
    // The attached back buffer holds its own reference and is released before the primary. Nulling
    // the pointers makes present refuse and a second release harmless.
    for (gfx::Surface** surface : {&back_, &primary_}) {
        if (*surface)
            (*surface)->release();
        *surface = nullptr;
    }
    if (directDraw_)
        directDraw_->release();
    directDraw_ = nullptr;
    window_ = nullptr;
}

bool MovieScreen::present(const std::uint32_t* pixels, int width, int height, int left, int top)
{
    if (!back_ || !pixels || width <= 0 || height <= 0)
        return false;
    gfx::SurfaceDesc desc;
    if (gfx::failed(back_->lock(nullptr, &desc, gfx::kLockWait | gfx::kLockWriteOnly, nullptr)))
        return false;
    const gfx::PixelFormat& f = desc.pixelFormat;
    const int bytes = static_cast<int>(f.bitCount / 8);
    auto* base = static_cast<std::uint8_t*>(desc.surface);
    const int rows = static_cast<int>(desc.height);
    const int columns = static_cast<int>(desc.width);
    // Every row is rewritten in full, because after a flip the back buffer holds an older picture.
    // Rows are stepped by pitch, which can be larger than the visible width in bytes.
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * desc.pitch;
        std::memset(row, 0, static_cast<std::size_t>(columns * bytes));
        const int sy = y - top;
        if (sy < 0 || sy >= height)
            continue;
        // Clips the band to the surface. With left at -10, x starts at 0 and reads source column
        // 10.
        for (int x = std::max(left, 0); x < std::min(left + width, columns); ++x) {
            const std::uint32_t rgb = pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) + (x - left)];
            const std::uint32_t value =
                moviescreen::toMask(rgb, 16, f.redMask) | moviescreen::toMask(rgb, 8, f.greenMask)
                | moviescreen::toMask(rgb, 0, f.blueMask) | f.alphaMask;
            // Copies just the pixel's low bytes, 2 at 16 bits, relying on a little-endian host.
            std::memcpy(row + x * bytes, &value, static_cast<std::size_t>(bytes));
        }
    }
    back_->unlock(nullptr);
    // The surface must be unlocked before the flip. True means the frame was both written and
    // shown.
    return gfx::succeeded(primary_->flip(nullptr, gfx::kFlipWait));
}

std::uint32_t MovieScreen::shownPixel(int x, int y)
{
    if (!primary_ || x < 0 || y < 0 || x >= Width || y >= Height)
        return 0;
    gfx::SurfaceDesc desc;
    if (gfx::failed(primary_->lock(nullptr, &desc, gfx::kLockWait | gfx::kLockReadOnly, nullptr)))
        return 0;
    const gfx::PixelFormat& f = desc.pixelFormat;
    // Starts at zero because fewer than four bytes may be copied in. The result can differ
    // slightly from the frame's colour: 200 stored in 5 bits reads back as 206.
    std::uint32_t value = 0;
    std::memcpy(&value, static_cast<const std::uint8_t*>(desc.surface) + static_cast<std::ptrdiff_t>(y) * desc.pitch
                            + x * static_cast<int>(f.bitCount / 8),
                f.bitCount / 8);
    primary_->unlock(nullptr);
    return moviescreen::fromMask(value, f.redMask) << 16 | moviescreen::fromMask(value, f.greenMask) << 8
           | moviescreen::fromMask(value, f.blueMask);
}
