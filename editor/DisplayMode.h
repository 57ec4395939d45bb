#pragma once
// One display mode as the Game page lists it.

struct DisplayMode {
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// Bits per pixel of a screen of the given colour depth: 24-bit colour is stored in 32 bits.
inline int BitsPerPixelOfDepth(int depth) { return depth == 24 ? 32 : depth; }
