#pragma once
// One display mode as the Game page lists it.

struct DisplayMode {
    int bitsPerPixel = 0;
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};
