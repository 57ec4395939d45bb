#pragma once
// The display modes of the machine's first display, as the mode lists of the drawing device see
// them: size, bits per pixel and pixel masks.

#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace gfx {

struct DisplayModeDesc {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    PixelFormat format;
};

// False when the display cannot be queried; the modes in the display's own order otherwise.
bool listDisplayModes(std::vector<DisplayModeDesc>& out);

} // namespace gfx
