#pragma once
// Pixel tests on the frames of a stored bitmap (a BitmapHeader, its frame table and its frames).

#include <cstdint>
#include <span>

class Shape {
public:
    // True when pixel (x, y) of frame frameIndex (frame coordinates from its top-left) is
    // transparent: index 254 in 8-bit raw frames, bit 15 clear in 16-bit raw frames, not covered by
    // a run in run-length frames, and any point outside the frame. False for frames drawn without
    // transparency, and for a frame index, frame table entry or pixel that lies outside the bitmap.
    // Raw pixels are read row after row from the end of the row-offset table.
    static bool isTransparentAt(std::span<const std::uint8_t> bitmap, int x, int y, int frameIndex);
};
