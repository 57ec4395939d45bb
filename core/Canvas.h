#pragma once
// The program's software bitmap: rows of 8-bit palette indices or 16-bit colours in memory, with a
// clip rectangle, its own 256-entry palette and, on 16-bit canvases, a table from palette indices
// to 16-bit colours. Main thread only.
//
// Colour arguments are palette indices; only their low byte is used. Drawing never writes outside
// the canvas, whatever clip holds.

#include <cstdint>
#include <memory>
#include <span>

#include "core/LogPalette.h"
#include "core/Rect.h"

class SpriteFrame;

class Canvas {
public:
    static constexpr int PaletteSize = 256;

    // Results of the sprite operations.
    static constexpr int SpriteDrawn = 0;
    static constexpr int SpriteOutside = 1;   // wholly outside clip: nothing drawn
    static constexpr int SpriteRefused = -1;  // frame unreadable or of a depth the call cannot draw

    // An empty canvas: size 0, no pixels, no colour table, an empty clip and a black palette.
    Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Virtual operations, in this order.
    virtual ~Canvas();
    // The clipped line in the index colour; on 16-bit canvases drawLine16.
    virtual void drawLine(int x1, int y1, int x2, int y2, int colour);
    // Releases, then sets up a width x height canvas of 8 or 16 bits per pixel over pixels
    // (borrowed; at least width x height x bitsPerPixel / 8 bytes) or over memory it allocates when
    // pixels is null. 16-bit canvases take the 5-6-5 format when use565 is nonzero, else 5-5-5.
    // 1 on success; 0, leaving the canvas released, for a size below 1, another depth or when no
    // memory could be had.
    virtual int create(int width, int height, int bitsPerPixel, void* pixels, int use565);
    // 16-bit canvases only: fills colourTable from palette (allocated on first use).
    virtual void buildColourTable();
    // Frees owned pixels and the colour table; size, depth and pitch become 0 and clip empty.
    virtual void release();
    virtual void prepare(int value);
    // Copies 256 entries into palette and rebuilds the colour table; 1, or 0 for null entries.
    virtual int setPalette(const win::PALETTEENTRY* entries);
    // Every pixel, ignoring clip: the index, or packColour of its palette entry on 16-bit canvases.
    virtual void clear(int colour);
    // The outline of the inclusive rectangle as four drawLine calls.
    virtual void drawRect(int x1, int y1, int x2, int y2, int colour);
    // The inclusive rectangle cut to clip: the index, or packColour of its entry on 16-bit canvases.
    // Nothing for x1 > x2 or y1 > y2.
    virtual void fillRect(int x1, int y1, int x2, int y2, int colour);
    // The clipped line in colourTable[colour]; nothing on 8-bit canvases.
    virtual void drawLine16(int x1, int y1, int x2, int y2, int colour);
    // The clipped line, each pixel XORed with value (its low byte on 8-bit canvases).
    virtual void xorLine(int x1, int y1, int x2, int y2, int value);
    // The clipped line drawn only on even rows: a pixel on an odd row goes to the row above; a
    // vertical line keeps only its pixels on even rows.
    virtual void drawEvenRowLine(int x1, int y1, int x2, int y2, int colour);
    virtual void plot(int x, int y, int colour);
    // (x, y) count from clip's top-left corner; written when the point lies on the canvas (clip's
    // right and bottom edges are not tested).
    virtual void putPixel(int x, int y, int colour);
    // The first byte of the pixel at absolute (x, y), sign-extended (index 254 reads as -2); 0 for
    // a point off the canvas.
    virtual std::int16_t getPixel(int x, int y);
    virtual int beginAccess();
    virtual std::uint8_t* getPixels();
    virtual int endAccess();

    // Copies sourceRect (inclusive; clip when null), cut to this canvas's clip, so that its top-left
    // lands at (x, y) of destination, cut to the destination's clip. Equal depths copy bytes; 8-bit
    // onto 16-bit converts each index through this canvas's palette with the destination's
    // packColour; 16-bit onto 8-bit copies nothing.
    void copyTo(Canvas& destination, int x, int y, const ::Rect* sourceRect = nullptr) const;

    // Draws the frame with its origin at (x, y): 8-bit frames on 8-bit canvases, 16-bit frames
    // through drawSprite16 and 8-bit frames through drawSprite8To16 on 16-bit canvases. Frames that
    // cannot be read (short header, row offsets or rows outside the frame, runs overrunning the
    // width) and 16-bit frames on 8-bit canvases are refused whole.
    int drawSprite(std::span<const std::uint8_t> frame, int x, int y);
    // A 16-bit frame on a 16-bit canvas; any other pairing is refused.
    int drawSprite16(std::span<const std::uint8_t> frame, int x, int y);
    // An 8-bit frame on a 16-bit canvas, every index through colourTable; any other pairing is
    // refused.
    int drawSprite8To16(std::span<const std::uint8_t> frame, int x, int y);

    // The 16-bit colour of an RGB triple in this canvas's format; bit 15 is never set.
    std::uint16_t packColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
    // Each shift becomes the number of trailing zero bits of its mask (0 for an empty mask).
    void setShiftsFromMasks();

    ::Rect clip{0, 0, -1, -1};   // inclusive; callers may narrow it
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t bytesPerPixel = 0;
    std::uint16_t redMask = 0;
    std::uint16_t greenMask = 0;
    std::uint16_t blueMask = 0;
    std::int32_t redShift = 0;
    std::int32_t greenShift = 0;
    std::int32_t blueShift = 0;
    win::PALETTEENTRY palette[PaletteSize] = {};   // the flags byte is ignored
    std::uint8_t* pixels = nullptr;                // row y at pixels + y * pitch * bytesPerPixel
    std::uint8_t ownsPixels = 0;
    std::uint8_t stateFlags = 0;                   // bit 0: created
    std::unique_ptr<std::uint16_t[]> colourTable;  // 16-bit canvases
    std::int32_t pitch = 0;                        // pixels per row, equal to width

private:
    // The part of clip that lies on the canvas; empty (right < left) when none does.
    ::Rect drawableArea() const;
    int drawFrame(const SpriteFrame& frame, int x, int y);
    std::uint16_t paletteColour(int index) const;
};
