#pragma once
// The pictures of book pages: the background bitmap of each page of each section, stored bitmaps
// drawn on a page, and a drawn page turned into a one-frame stored bitmap for the bitmap manager.

#include <cstdint>
#include <vector>

class Canvas;

class BookPageArt {
public:
    static constexpr int BackCornerMark = 587;
    static constexpr int ForwardCornerMark = 588;
    static constexpr std::uint32_t Frame8 = 0x60000000;
    static constexpr std::uint32_t Frame16 = 0x67C1F500;

    // The background bitmap of page index (0 left, 1 right) of the spread at leftPage.
    static int background(int bookKind, int mode, int section, int leftPage, int index);
    // Frame 0 of the stored bitmap at (x, y) of the gump library's current canvas.
    static void drawBitmap(int number, int x, int y);
    // Frame 0 of a stored bitmap given whole; nothing for one that does not read.
    static void drawBitmapBytes(const std::vector<std::uint8_t>& bitmap, int x, int y);
    // The canvas's pixels as a stored bitmap: the 16-byte header (the packed word holding log2 of
    // the width and height), one frame entry, the frame header, the row offsets and the rows.
    static std::vector<std::uint8_t> bitmapFromCanvas(const Canvas& canvas);
};
