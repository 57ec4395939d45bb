#include "platform/gfx/DisplayModes.h"

#include <SDL.h>

#include "platform/win/detail/WindowSystem.h"

namespace gfx {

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
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        int bits = 0;
        Uint32 r = 0, g = 0, b = 0, a = 0;
        if (SDL_PixelFormatEnumToMasks(mode.format, &bits, &r, &g, &b, &a) != SDL_TRUE)
            continue;
        DisplayModeDesc desc;
        desc.width = mode.w;
        desc.height = mode.h;
        desc.bitsPerPixel = bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : bits;
        desc.format.flags = kPfRgb | (a ? kPfAlphaPixels : 0u);
        desc.format.bitCount = static_cast<std::uint32_t>(desc.bitsPerPixel);
        desc.format.redMask = r;
        desc.format.greenMask = g;
        desc.format.blueMask = b;
        desc.format.alphaMask = a;
        out.push_back(desc);
    }
    return true;
}

} // namespace gfx
