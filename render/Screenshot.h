#pragma once
// Screenshots: the displayed picture converted to 32-bit pixels and written as a true-colour TGA
// file, top row first, under the first free name "q7-%d.tga" of the current folder.

#include <cstdint>
#include <string>
#include <vector>

// The layout of a locked screen's pixels.
struct ScreenFormat {
    int bitsPerPixel = 16;
    std::uint32_t redMask = 0xF800;
    std::uint32_t greenMask = 0x07E0;
    std::uint32_t blueMask = 0x001F;
};

// Blue, green, red, 255 per pixel (as 0xFFRRGGBB), rows top to bottom. A 16-bit channel is widened
// by shifting it up to 8 bits; 24-bit pixels hold red, green, blue in memory order; 32-bit channels
// are taken as they are. Other depths give zero pixels.
std::vector<std::uint32_t> convertScreenPixels(const std::uint8_t* bits, int pitch, int width, int height,
                                               const ScreenFormat& format);

// Writes the pixels (width x height, as convertScreenPixels gives them) under the name; never
// replaces a file. False when nothing was written.
bool writeScreenshot(const char* name, const std::vector<std::uint32_t>& pixels, int width, int height);

// The first of "q7-0.tga" .. "q7-<limit - 1>.tga" that names no file; empty, and logged, when every
// one is taken.
std::string firstFreeScreenshotName(int limit = 100000);
