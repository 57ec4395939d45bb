#include "platform/gfx/DisplayModes.h"

#include <algorithm>

#include <SDL.h>

#include "platform/win/detail/WindowSystem.h"

namespace gfx {

namespace {

// The mode's size and pixel format; false for a format SDL gives no channel masks for.
bool describe(const SDL_DisplayMode& mode, DisplayModeDesc& desc)
{
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(mode.format, &bits, &r, &g, &b, &a) != SDL_TRUE)
        return false;
    desc.width = mode.w;
    desc.height = mode.h;
    desc.bitsPerPixel = bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : bits;
    desc.format.flags = kPfRgb | (a ? kPfAlphaPixels : 0u);
    desc.format.bitCount = static_cast<std::uint32_t>(desc.bitsPerPixel);
    desc.format.redMask = r;
    desc.format.greenMask = g;
    desc.format.blueMask = b;
    desc.format.alphaMask = a;
    return true;
}

} // namespace

bool listDisplayModes(std::vector<DisplayModeDesc>& out)
{
    out.clear();
    if (!win::detail::sdlVideoReady())
        return false;
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        DisplayModeDesc desc;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && describe(mode, desc))
            out.push_back(desc);
    }
    // A headless display given a size of its own offers that size too, in the desktop's format.
    int width = 0, height = 0;
    SDL_DisplayMode desktop;
    DisplayModeDesc given;
    if (win::detail::headlessDisplaySize(width, height) &&
        std::none_of(out.begin(), out.end(), [&](const DisplayModeDesc& m) { return m.width == width && m.height == height; }) &&
        SDL_GetDesktopDisplayMode(0, &desktop) == 0 && describe(desktop, given)) {
        given.width = width;
        given.height = height;
        out.push_back(given);
    }
    return true;
}

} // namespace gfx
