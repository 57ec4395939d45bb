/*
 * Checks drawing, copying and colour conversion on 8-bit and 16-bit canvases by comparing whole
 * pictures or single pixels with expected values. The tests mostly build a canvas with make8 or
 * make16, narrow its clip where needed, draw, and read the result back. textOf shows an 8-bit
 * canvas as rows of characters, with a dot for 0, while valuesOf gives numbers and pixel16 a raw
 * 16-bit pixel. Rectangles and clips include their right and bottom edges throughout, so a full
 * clip ends at width - 1 and height - 1.
 */
#include "core/Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/SpriteFixtures.h"

namespace canvastest {

using testsupport::pixel16;
using testsupport::showRows;
using testsupport::textOf;

using Picture = std::vector<std::string>;

// An 8-bit canvas of the given size, cleared to 0.
void make8(Canvas& canvas, int width, int height)
{
    // ASSERT_EQ needs a function returning void, so the canvas comes in by reference. A failure
    // here leaves only this helper; the calling test carries on.
    ASSERT_EQ(canvas.create(width, height, 8, nullptr, 0), 1);
    canvas.clear(0);
}

// A 16-bit canvas with the fixtures' test palette.
void make16(Canvas& canvas, int width, int height, int use565)
{
    ASSERT_EQ(canvas.create(width, height, 16, nullptr, use565), 1);
    const auto entries = testsupport::makeTestPaletteEntries();
    ASSERT_EQ(canvas.setPalette(entries.data()), 1);
}

TEST(CanvasTest, CreateSetsSizeDepthFormatAndClip)
{
    // The masks and the red shift are 0 at 8 bits, where a pixel is a palette index. At 16 bits,
    // use565 gives green six bits and moves red up from bit 10 to bit 11.
    const struct {
        int width, height, bits, use565;
        int bytesPerPixel;
        std::uint16_t redMask, greenMask, blueMask;
        int redShift;
    } cases[] = {
        {5, 3, 8, 0, 1, 0, 0, 0, 0},
        {5, 3, 16, 1, 2, 0xF800, 0x07E0, 0x001F, 11},
        {5, 3, 16, 0, 2, 0x7C00, 0x03E0, 0x001F, 10},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        ASSERT_EQ(canvas.create(c.width, c.height, c.bits, nullptr, c.use565), 1);
        EXPECT_EQ(canvas.width, c.width);
        EXPECT_EQ(canvas.height, c.height);
        // The pitch counts pixels, not bytes: a 5-pixel row has pitch 5 at 16 bits too, although
        // it takes 10 bytes.
        EXPECT_EQ(canvas.pitch, c.width);
        EXPECT_EQ(canvas.bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(canvas.ownsPixels, 1);
        EXPECT_EQ(canvas.stateFlags & 1, 1);
        EXPECT_EQ(canvas.clip.left, 0);
        EXPECT_EQ(canvas.clip.top, 0);
        EXPECT_EQ(canvas.clip.right, c.width - 1);
        EXPECT_EQ(canvas.clip.bottom, c.height - 1);
        EXPECT_EQ(canvas.redMask, c.redMask);
        EXPECT_EQ(canvas.greenMask, c.greenMask);
        EXPECT_EQ(canvas.blueMask, c.blueMask);
        EXPECT_EQ(canvas.redShift, c.redShift);
        // Only 16-bit canvases have a table from palette index to packed pixel.
        EXPECT_EQ(canvas.colourTable != nullptr, c.bits == 16);
    }
}

TEST(CanvasTest, CreateRefusesSizesAndDepthsItCannotDrawAndLeavesTheCanvasReleased)
{
    const struct {
        int width, height, bits;
    } cases[] = {{0, 4, 8}, {4, 0, 8}, {-3, 4, 16}, {4, 4, 24}, {4, 4, 0}};
    for (const auto& c : cases) {
        Canvas canvas;
        // The canvas starts out valid, so the checks below show that a refused create also drops
        // the earlier 8 by 8 pixels instead of keeping them.
        ASSERT_EQ(canvas.create(8, 8, 8, nullptr, 0), 1);
        EXPECT_EQ(canvas.create(c.width, c.height, c.bits, nullptr, 0), 0) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(canvas.width, 0);
        EXPECT_EQ(canvas.pixels, nullptr);
        EXPECT_EQ(canvas.stateFlags, 0);
        canvas.fillRect(0, 0, 7, 7, 3);   // nothing to draw on, nothing happens
        EXPECT_EQ(canvas.getPixel(0, 0), 0);
    }
}

TEST(CanvasTest, BorrowedPixelsAreUsedAndNeverFreed)
{
    // 25 bytes: the 16-bit canvas takes 24 of them starting at offset 1, and the later 8-bit
    // canvas takes bytes 0 to 11. The filler 0xAA makes a byte that no clear reached stand out.
    std::vector<std::uint8_t> memory(4 * 3 * 2 + 1, 0xAA);
    {
        Canvas canvas;
        ASSERT_EQ(canvas.create(4, 3, 16, memory.data() + 1, 1), 1);   // unaligned on purpose
        EXPECT_EQ(canvas.ownsPixels, 0);
        canvas.clear(0);
        canvas.release();
        EXPECT_EQ(canvas.pixels, nullptr);
        ASSERT_EQ(canvas.create(4, 3, 8, memory.data(), 0), 1);
        canvas.clear(7);
    }
    // The inner scope has ended, so the canvas's destructor has run before the vector is read and
    // later frees its own memory.
    EXPECT_EQ(memory[0], 7);
    EXPECT_EQ(memory[12], 0);   // the 16-bit clear beyond the 8-bit canvas's bytes
    EXPECT_EQ(memory.back(), 0);
}

TEST(CanvasTest, PackColourAndColourTableFollowTheFormat)
{
    Canvas c565;
    make16(c565, 2, 2, 1);
    Canvas c555;
    make16(c555, 2, 2, 0);

    EXPECT_EQ(c565.packColour(255, 255, 255), 0xFFFF);
    EXPECT_EQ(c555.packColour(255, 255, 255), 0x7FFF);
    // Red and blue drop three bits and green two, so 8, 4, 8 becomes 1 in each channel, 0x0821.
    // With five green bits, 4 >> 3 is 0 and only red and blue remain, 0x0401.
    EXPECT_EQ(c565.packColour(8, 4, 8), (1 << 11) | (1 << 5) | 1);
    EXPECT_EQ(c555.packColour(8, 4, 8), (1 << 10) | 1);   // three green bits lost

    for (int i = 0; i < 256; ++i) {
        const win::PALETTEENTRY& e = c565.palette[i];
        EXPECT_EQ(c565.colourTable[i], c565.packColour(e.peRed, e.peGreen, e.peBlue)) << i;
        // A 555 pixel leaves bit 15 free, and the table sets it for every entry but 254, which so
        // marks the transparent colour. In 565 that bit belongs to red, so the table holds plain
        // packed colours.
        const std::uint16_t mark = i == 254 ? 0 : 0x8000;
        EXPECT_EQ(c555.colourTable[i], mark | c555.packColour(e.peRed, e.peGreen, e.peBlue)) << i;
    }
}

TEST(CanvasTest, TransparencyBitOn555CanvasesDependsOnTheRouteTheColourTakes)
{
    Canvas canvas;
    make16(canvas, 6, 3, 0);
    // Row 0 is checked before fillRect paints over it. After that, rows 0 and 2 hold the same
    // palette entry 17 but differ in bit 15, because drawLine takes its pixel from colourTable and
    // fillRect does not.
    canvas.clear(254);
    EXPECT_EQ(pixel16(canvas, 0, 0) & 0x8000, 0);
    canvas.drawLine(0, 1, 5, 1, 254);
    canvas.drawLine(0, 2, 5, 2, 17);
    canvas.fillRect(0, 0, 5, 0, 17);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(pixel16(canvas, x, 0) & 0x8000, 0) << "fillRect packs directly";
        EXPECT_EQ(pixel16(canvas, x, 1) & 0x8000, 0) << "line through entry 254";
        EXPECT_EQ(pixel16(canvas, x, 2), canvas.colourTable[17]);
        EXPECT_NE(pixel16(canvas, x, 2) & 0x8000, 0);
    }
}

TEST(CanvasTest, FillRectIsCutToTheClip)
{
    // Both corners are part of the rectangle, so 2,2 to 3,3 fills four pixels. Corners in the
    // wrong order draw nothing; they are not swapped.
    const struct {
        const char* name;
        int x1, y1, x2, y2;
        Picture expected;
    } cases[] = {
        {"inside", 2, 2, 3, 3, {"......", "......", "..55..", "..55..", "......"}},
        {"cut to the clip", -4, -4, 9, 9, {"......", ".5555.", ".5555.", ".5555.", "......"}},
        {"one pixel", 4, 1, 4, 1, {"......", "....5.", "......", "......", "......"}},
        {"x1 > x2", 3, 1, 2, 2, {"......", "......", "......", "......", "......"}},
        {"y1 > y2", 1, 3, 2, 2, {"......", "......", "......", "......", "......"}},
        {"left of the clip", -5, 0, 0, 4, {"......", "......", "......", "......", "......"}},
        {"below the clip", 0, 4, 5, 9, {"......", "......", "......", "......", "......"}},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        make8(canvas, 6, 5);
        // Set after make8, because create resets the clip to the whole canvas.
        canvas.clip = Rect(1, 1, 4, 3);
        canvas.fillRect(c.x1, c.y1, c.x2, c.y2, 5);
        EXPECT_EQ(textOf(canvas), c.expected) << c.name << showRows(textOf(canvas));
    }
}

TEST(CanvasTest, LinesAreClippedAndSteppedOnePixelPerRowOrColumn)
{
    // A line takes one pixel per step along its longer axis and rounds the other: for 0,0 to 7,3
    // the row at x = 2 is 6/7, rounded to 1, and at x = 4 it is 12/7, rounded to 2. Swapping the
    // end points must give the same pixels. The last case shows that the canvas edge still limits
    // a line when the clip reaches beyond it.
    const struct {
        const char* name;
        int x1, y1, x2, y2;
        Rect clip;
        Picture expected;
    } cases[] = {
        {"shallow", 0, 0, 7, 3, {0, 0, 7, 5}, {"11......", "..11....", "....11..", "......11", "........", "........"}},
        {"shallow reversed", 7, 3, 0, 0, {0, 0, 7, 5}, {"11......", "..11....", "....11..", "......11", "........", "........"}},
        {"steep", 0, 0, 2, 5, {0, 0, 7, 5}, {"1.......", "1.......", ".1......", ".1......", "..1.....", "..1....."}},
        {"rising", 0, 5, 5, 0, {0, 0, 7, 5}, {".....1..", "....1...", "...1....", "..1.....", ".1......", "1......."}},
        {"horizontal", 6, 2, 1, 2, {0, 0, 7, 5}, {"........", "........", ".111111.", "........", "........", "........"}},
        {"vertical", 3, 4, 3, 1, {0, 0, 7, 5}, {"........", "...1....", "...1....", "...1....", "...1....", "........"}},
        {"horizontal cut by the clip", 0, 2, 7, 2, {2, 1, 5, 4}, {"........", "........", "..1111..", "........", "........", "........"}},
        {"diagonal cut on both axes", 0, 0, 7, 7, {2, 1, 5, 4}, {"........", "........", "..1.....", "...1....", "....1...", "........"}},
        {"wholly outside", 0, 0, 1, 0, {2, 1, 5, 4}, {"........", "........", "........", "........", "........", "........"}},
        {"clip wider than the canvas", -3, 5, 12, 5, {-10, -10, 20, 20}, {"........", "........", "........", "........", "........", "11111111"}},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        make8(canvas, 8, 6);
        canvas.clip = c.clip;
        canvas.drawLine(c.x1, c.y1, c.x2, c.y2, 1);
        EXPECT_EQ(textOf(canvas), c.expected) << c.name << showRows(textOf(canvas));
    }
}

TEST(CanvasTest, LinesWithExtremeEndPointsStayInsideTheClip)
{
    Canvas canvas;
    make8(canvas, 8, 6);
    canvas.clip = Rect(1, 1, 6, 4);
    // The distance between these end points is 4294967295, more than an int can hold, so the
    // clipping and stepping must not compute it in 32 bits.
    canvas.drawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1);
    canvas.drawLine(INT_MIN, 3, INT_MAX, 3, 2);
    // On this line x + y is -1, so it misses the clip, and row 3 keeps the 2s drawn before it.
    // Those have also replaced the first diagonal's pixel at 3,3.
    canvas.drawLine(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 3);
    const Picture text = textOf(canvas);
    EXPECT_EQ(text[0], "........");
    EXPECT_EQ(text[5], "........");
    EXPECT_EQ(text[3], ".222222.");
    for (const std::string& row : text) {
        EXPECT_EQ(row.front(), '.');
        EXPECT_EQ(row.back(), '.');
    }
}

TEST(CanvasTest, DrawRectOutlinesXorLineTogglesAndEvenRowLinesSkipOddRows)
{
    Canvas canvas;
    make8(canvas, 6, 6);
    canvas.drawRect(1, 1, 4, 3, 2);
    EXPECT_EQ(textOf(canvas), (Picture{"......", ".2222.", ".2..2.", ".2222.", "......", "......"}));

    // XOR with 3 turns 0 into 3 and 2 into 1, and the same line drawn again restores the row.
    canvas.xorLine(0, 1, 5, 1, 3);
    EXPECT_EQ(textOf(canvas)[1], "31111" "3");
    canvas.xorLine(0, 1, 5, 1, 3);
    EXPECT_EQ(textOf(canvas)[1], ".2222.");

    Canvas even;
    make8(even, 6, 6);
    even.drawEvenRowLine(5, 0, 5, 5, 4);   // vertical: even rows only
    // The pixels 1,1 and 3,3 move up to 1,0 and 3,2, which gives pairs in rows 0 and 2.
    even.drawEvenRowLine(0, 0, 3, 3, 6);   // diagonal: odd rows go to the row above
    even.drawEvenRowLine(1, 5, 3, 5, 7);   // horizontal on an odd row: the row above
    EXPECT_EQ(textOf(even), (Picture{"66...4", "......", "..66.4", "......", ".777.4", "......"}));
}

TEST(CanvasTest, PutPixelCountsFromTheClipCornerAndGetPixelReadsSignedBytes)
{
    Canvas canvas;
    make8(canvas, 8, 6);
    // The clip's corner is the origin for putPixel and plot: 0,0 lands on 3,4 and 4,1 on 7,5. Its
    // right and bottom edges don't limit them, only the canvas does, so 5,0 becomes x = 8 and is
    // dropped, as is -4,0 at x = -1.
    canvas.clip = Rect(3, 4, 5, 4);
    canvas.putPixel(0, 0, 9);
    canvas.plot(4, 1, 254);    // right of and below the clip, still on the canvas
    canvas.putPixel(5, 0, 1);  // off the canvas
    canvas.putPixel(-4, 0, 1);
    EXPECT_EQ(canvas.getPixel(3, 4), 9);
    // The byte 254 read as signed is -2. getPixel takes canvas coordinates, not clip ones, and its
    // 0 for a point outside looks the same as a pixel holding 0.
    EXPECT_EQ(canvas.getPixel(7, 5), -2);
    EXPECT_EQ(canvas.getPixel(8, 0), 0);
    EXPECT_EQ(canvas.getPixel(-1, 0), 0);
    EXPECT_EQ(textOf(canvas), (Picture{"........", "........", "........", "........", "...9....", ".......~"}));

    Canvas wide;
    make16(wide, 2, 1, 1);
    wide.putPixel(1, 0, 200);
    const win::PALETTEENTRY& e = wide.palette[200];
    EXPECT_EQ(pixel16(wide, 1, 0), wide.packColour(e.peRed, e.peGreen, e.peBlue));
}

// 8-bit canvas whose pixel (x, y) holds 10 * y + x + 1, for copies.
void makeNumbered(Canvas& canvas, int width, int height)
{
    // Every pixel gets a nonzero value, so a 0 in an expected result means that nothing was copied
    // there. Heights and widths must stay small for the values to be distinct and fit a byte.
    make8(canvas, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas.pixels[y * width + x] = static_cast<std::uint8_t>(10 * y + x + 1);
}

// Pixel values of an 8-bit canvas as numbers, row by row, so that 11 and 12 can be told apart
// where a one-character picture would be hard to read. Bytes are read unsigned, unlike in
// getPixel.
std::vector<std::vector<int>> valuesOf(const Canvas& canvas)
{
    std::vector<std::vector<int>> rows(canvas.height, std::vector<int>(canvas.width));
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            rows[y][x] = canvas.pixels[y * canvas.pitch + x];
    return rows;
}

TEST(CanvasTest, CopyToCopiesTheWholeClippedRectangleIncludingItsLastRowAndColumn)
{
    // The source holds 1, 2, 3 over 11, 12, 13. A rectangle reaching past the source is cut first
    // and its remaining corner goes to x, y: {-5, 1, 9, 9} puts 11 at 0,0. Cutting by the
    // destination's clip moves nothing: with the clip starting at 1,1, the pixel 12 stays at 1,1
    // and the ones before it are lost.
    const struct {
        const char* name;
        bool useRect;
        Rect sourceRect;
        Rect destinationClip;
        int x, y;
        std::vector<std::vector<int>> expected;
    } cases[] = {
        {"whole clip", false, {}, {0, 0, 4, 3}, 1, 1,
         {{0, 0, 0, 0, 0}, {0, 1, 2, 3, 0}, {0, 11, 12, 13, 0}, {0, 0, 0, 0, 0}}},
        {"source rectangle", true, {1, 0, 2, 1}, {0, 0, 4, 3}, 0, 2,
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {2, 3, 0, 0, 0}, {12, 13, 0, 0, 0}}},
        {"rectangle beyond the source's clip", true, {-5, 1, 9, 9}, {0, 0, 4, 3}, 0, 0,
         {{11, 12, 13, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"cut by the destination's clip on the left and top", false, {}, {1, 1, 4, 3}, 0, 0,
         {{0, 0, 0, 0, 0}, {0, 12, 13, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
        {"cut on the right and bottom", false, {}, {0, 0, 4, 3}, 3, 3,
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 1, 2}}},
        {"wholly off the destination", false, {}, {0, 0, 4, 3}, 5, 0,
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        Canvas source;
        makeNumbered(source, 3, 2);
        Canvas destination;
        make8(destination, 5, 4);
        destination.clip = c.destinationClip;
        source.copyTo(destination, c.x, c.y, c.useRect ? &c.sourceRect : nullptr);
        EXPECT_EQ(valuesOf(destination), c.expected) << c.name;
    }
}

TEST(CanvasTest, CopyToWithinOneCanvasHandlesOverlap)
{
    Canvas canvas;
    makeNumbered(canvas, 3, 4);
    const Rect top(0, 0, 2, 2);
    // Rows 0 to 2 move down one row. Copying from the top would overwrite row 1 before it is read
    // and repeat 1, 2, 3 in every row; working on a copy or from the bottom avoids that.
    canvas.copyTo(canvas, 0, 1, &top);
    EXPECT_EQ(valuesOf(canvas), (std::vector<std::vector<int>>{{1, 2, 3}, {1, 2, 3}, {11, 12, 13}, {21, 22, 23}}));
}

TEST(CanvasTest, CopyToConvertsEightBitSourcesThroughTheirOwnPalette)
{
    Canvas source;
    makeNumbered(source, 3, 2);
    // Pixel 1,1 of the numbered source holds 12, and pixel 0,0 is set to 254 below. Both entries
    // differ from what a lookup in the destination's palette is meant to give, so the test can
    // tell whose palette was used.
    source.palette[12] = {200, 100, 50, 0};
    source.palette[254] = {8, 8, 8, 0};
    source.pixels[0] = 254;

    Canvas destination;
    make16(destination, 3, 2, 0);
    destination.copyTo(destination, 0, 0);   // equal depths, same place: unchanged
    source.copyTo(destination, 0, 0);
    EXPECT_EQ(pixel16(destination, 1, 1), destination.packColour(200, 100, 50));
    EXPECT_EQ(pixel16(destination, 0, 0), destination.packColour(8, 8, 8));
    // Copied colours are packed directly, so even entry 12 arrives without the bit that
    // colourTable would add.
    EXPECT_EQ(pixel16(destination, 1, 1) & 0x8000, 0);

    // Nothing goes from 16 bits to 8.
    Canvas eight;
    make8(eight, 3, 2);
    destination.copyTo(eight, 0, 0);
    EXPECT_EQ(textOf(eight), (Picture{"...", "..."}));
}

TEST(CanvasTest, SetShiftsFromMasksCountsTrailingZeros)
{
    // No create is needed, as the shifts depend on the masks alone. 0xF800 ends in 11 zero bits
    // and 0x03E0 in 5, while an empty mask must give 0 and replace the old shift of 7.
    Canvas canvas;
    canvas.redMask = 0xF800;
    canvas.greenMask = 0x03E0;
    canvas.blueMask = 0;
    canvas.blueShift = 7;
    canvas.setShiftsFromMasks();
    EXPECT_EQ(canvas.redShift, 11);
    EXPECT_EQ(canvas.greenShift, 5);
    EXPECT_EQ(canvas.blueShift, 0);
}

TEST(CanvasTest, BaseAccessOperations)
{
    Canvas canvas;
    make8(canvas, 2, 2);
    canvas.prepare(5);
    // beginAccess answers 0 and endAccess 1, so the two results can't be tested for success in the
    // same way.
    EXPECT_EQ(canvas.beginAccess(), 0);
    EXPECT_EQ(canvas.getPixels(), canvas.pixels);
    EXPECT_EQ(canvas.endAccess(), 1);
    EXPECT_EQ(canvas.setPalette(nullptr), 0);
}

} // namespace canvastest
