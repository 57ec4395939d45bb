/*
 * Draws small frames onto 8-bit and 16-bit canvases and compares the pixels with expected pictures
 * or values. Frames come from the fixtures, either encoded from a text picture or built from
 * hand-written row bytes, and go through Canvas::drawSprite or one of its depth-specific variants.
 * In the frame pictures '.' is a pixel to leave alone and '~' is the value 254, which raw 8-bit
 * frames skip unless they are flagged opaque. The last tests ask whether a point of a frame is
 * solid, without a canvas.
 */
#include "core/SpriteFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/Shape.h"
#include "tests/support/SpriteFixtures.h"

namespace spriteframetest {

using namespace testsupport;

using Text = std::vector<std::string>;
using F = BitmapFrameHeader;

// Index 0 is what textOf shows as '.', so untouched pixels are easy to see. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void make8(Canvas& canvas, int width, int height)
{
    ASSERT_EQ(canvas.create(width, height, 8, nullptr, 0), 1);
    canvas.clear(0);
}

// A 5-5-5 canvas with the fixtures' test palette and every pixel 0.
void make16(Canvas& canvas, int width, int height)
{
    ASSERT_EQ(canvas.create(width, height, 16, nullptr, 0), 1);
    const auto entries = makeTestPaletteEntries();
    canvas.setPalette(entries.data());
    // Two bytes per pixel, cleared as one block, so the rows must follow each other without
    // padding.
    std::memset(canvas.pixels, 0, static_cast<std::size_t>(width) * height * 2);
}

// Reads row by row from the top, so pixel (x, y) ends up at index y * width + x, the order in
// which the expected lists are written.
std::vector<std::uint16_t> pixelsOf16(const Canvas& canvas)
{
    std::vector<std::uint16_t> out;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            out.push_back(pixel16(canvas, x, y));
    return out;
}

// A 4 x 3 picture with transparent pixels and a run of equal pixels.
const Text SamplePicture = {"12.3", "..45", "777."};

TEST(SpriteFrameTest, DrawsFramesAtTheirOriginWithTransparencyAndClipping)
{
    // A raw row stores a value for every column, so its transparent pixels are written as 254. The
    // run-length frames start from SamplePicture, whose '.' pixels become skips. Both must leave
    // the same pixels alone.
    const Bytes raw = makeRawFrame(pictureFromText({"12~3", "~~45", "777~"}));
    const Bytes rle = makeRunLengthFrame(pictureFromText(SamplePicture));
    const Bytes fill = makeRunLengthFrame(pictureFromText(SamplePicture), F::FillRuns);
    const Bytes opaque = makeRawFrame(pictureFromText({"12~3", "~~45", "777~"}), F::Opaque);
    const Bytes origin = makeRawFrame(pictureFromText({"12", "34"}), 0, 10, 5);

    // Clip rectangles are left, top, right and bottom with both ends included: {0, 0, 5, 4} is the
    // whole 6 x 5 canvas and {1, 1, 2, 2} keeps columns and rows 1 and 2. The frame's origin lands
    // on the given point, so origin (10, 5) drawn at (10, 5) puts the top left pixel at (0, 0).
    const struct {
        const char* name;
        const Bytes& frame;
        int x, y;
        Rect clip;
        int result;
        Text expected;
    } cases[] = {
        {"raw skips 254", raw, 1, 1, {0, 0, 5, 4}, Canvas::SpriteDrawn, {"......", ".12.3.", "...45.", ".777..", "......"}},
        {"run-length", rle, 1, 1, {0, 0, 5, 4}, Canvas::SpriteDrawn, {"......", ".12.3.", "...45.", ".777..", "......"}},
        {"fill runs", fill, 1, 1, {0, 0, 5, 4}, Canvas::SpriteDrawn, {"......", ".12.3.", "...45.", ".777..", "......"}},
        {"opaque raw writes 254", opaque, 0, 0, {0, 0, 5, 4}, Canvas::SpriteDrawn, {"12~3..", "~~45..", "777~..", "......", "......"}},
        {"origin (10, 5) drawn at (10, 5)", origin, 10, 5, {0, 0, 5, 4}, Canvas::SpriteDrawn, {"12....", "34....", "......", "......", "......"}},
        {"half outside the left edge", rle, -2, 0, {0, 0, 5, 4}, Canvas::SpriteDrawn, {".3....", "45....", "7.....", "......", "......"}},
        {"cut by a narrow clip", fill, 0, 0, {1, 1, 2, 2}, Canvas::SpriteDrawn, {"......", "..4...", ".77...", "......", "......"}},
        {"cut on the right and bottom", raw, 3, 3, {0, 0, 5, 4}, Canvas::SpriteDrawn, {"......", "......", "......", "...12.", ".....4"}},
        {"wholly right of the clip", rle, 6, 0, {0, 0, 5, 4}, Canvas::SpriteOutside, {"......", "......", "......", "......", "......"}},
        {"wholly above the clip", raw, 0, -3, {0, 0, 5, 4}, Canvas::SpriteOutside, {"......", "......", "......", "......", "......"}},
        {"inside the clip but off the canvas", raw, 7, 0, {0, 0, 20, 20}, Canvas::SpriteOutside, {"......", "......", "......", "......", "......"}},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        make8(canvas, 6, 5);
        canvas.clip = c.clip;
        EXPECT_EQ(canvas.drawSprite(c.frame, c.x, c.y), c.result) << c.name;
        EXPECT_EQ(textOf(canvas), c.expected) << c.name << showRows(textOf(canvas));
    }
}

TEST(SpriteFrameTest, HandCodedRunLengthRowsFromTheStoredForm)
{
    // A row alternates skip counts and runs until the width is reached: {2, 3, 1, 2, 3, 1} skips
    // 2, copies the values 1 2 3 and skips 1. With FillRuns the run code is twice the length, plus
    // 1 for a fill: 7 is three pixels of the one value that follows, and 6 is three pixels copied
    // from three values.
    const struct {
        const char* name;
        Bytes row;
        std::uint32_t flags;
        std::string expected;
    } cases[] = {
        {"skip 2, copy 3, skip 1", {2, 3, 1, 2, 3, 1}, 0, "..123."},
        {"fill code 7 repeats one value", {0, 7, 9, 3}, F::FillRuns, "999..."},
        {"fill code 6 copies three values", {1, 6, 4, 5, 6, 2}, F::FillRuns, ".456.."},
        {"runs up to the width need no trailing skip", {0, 2, 1, 2, 2, 2, 3, 4}, 0, "12..34"},
        {"a skip reaching the width ends the row", {6}, 0, "......"},
        {"empty runs are allowed", {0, 0, 3, 1, 5, 2}, 0, "...5.."},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        make8(canvas, 6, 1);
        EXPECT_EQ(canvas.drawSprite(makeFrameFromRows(6, {c.row}, c.flags), 0, 0), Canvas::SpriteDrawn) << c.name;
        EXPECT_EQ(textOf(canvas)[0], c.expected) << c.name;
    }
}

// Every coding of the same picture draws the same pixels at every position and clip, so run
// clipping matches raw clipping pixel for pixel.
TEST(SpriteFrameTest, RunLengthAndRawCodingsAgreeAtEveryPositionAndClip)
{
    const Text picture = {"1.2233345", "..66666..", "7........", "8.9.a.b.c", "ddddddddd"};
    Text rawText = picture;
    // A raw frame has no skips, so '.' becomes 254 here and both codings leave the same pixels
    // untouched.
    for (std::string& row : rawText)
        for (char& c : row)
            c = c == '.' ? '~' : c;
    const Bytes raw = makeRawFrame(pictureFromText(rawText), 0, 2, 1);
    const Bytes frames[] = {makeRunLengthFrame(pictureFromText(picture), 0, 2, 1),
                            makeRunLengthFrame(pictureFromText(picture), F::FillRuns, 2, 1)};
    // The whole 8 x 7 canvas, an inner rectangle, the single column 3 and the single row 2. The
    // narrow clips can cut one run on both sides at once.
    const Rect clips[] = {{0, 0, 7, 6}, {2, 1, 5, 4}, {3, 0, 3, 6}, {0, 2, 7, 2}};
    for (const Bytes& frame : frames) {
        for (const Rect& clip : clips) {
            // With origin (2, 1) the 9 x 5 frame starts at (x - 2, y - 1). The loops therefore
            // carry it from wholly above and left of the canvas, rows -6 to -2 and columns -11 to
            // -3, to wholly below and right of it, starting at row 8 and column 9.
            for (int y = -5; y <= 9; ++y) {
                for (int x = -9; x <= 11; ++x) {
                    Canvas expected;
                    make8(expected, 8, 7);
                    expected.clip = clip;
                    Canvas actual;
                    make8(actual, 8, 7);
                    actual.clip = clip;
                    const int want = expected.drawSprite(raw, x, y);
                    // The return codes are compared as well, so both codings must report
                    // SpriteOutside at the same positions and not merely leave the canvas
                    // unchanged.
                    ASSERT_EQ(actual.drawSprite(frame, x, y), want) << x << ", " << y;
                    ASSERT_EQ(textOf(actual), textOf(expected)) << "at " << x << ", " << y << showRows(textOf(actual));
                }
            }
        }
    }
}

TEST(SpriteFrameTest, SixteenBitFramesOnSixteenBitCanvases)
{
    const std::uint32_t key = 0x1234;
    const std::vector<std::vector<int>> picture = {{0x8001, 0x1234, 0x7FFF}, {0x1234, 0x0002, 0x8003}};
    // The colour key travels in the flags word, shifted up by ColourKeyShift, and makes 0x1234 the
    // transparent value. Opaque overrides the key even though it is still present. The run-length
    // frame needs no key, since its gaps are stored as skips.
    const Bytes keyed = makeRawFrame(picture, F::Pixels16 | (key << F::ColourKeyShift));
    const Bytes opaque = makeRawFrame(picture, F::Pixels16 | F::Opaque | (key << F::ColourKeyShift));
    const Bytes rle = makeRunLengthFrame({{0x8001, Transparent, 0x7FFF}, {Transparent, 0x0002, 0x8003}},
                                         F::Pixels16 | F::FillRuns);
    // The zeros are the canvas's own pixels showing through. The drawn values arrive unchanged,
    // including bit 15 of 0x8001 and 0x8003.
    const std::vector<std::uint16_t> skipped = {0x8001, 0, 0x7FFF, 0, 0x0002, 0x8003};
    const std::vector<std::uint16_t> all = {0x8001, 0x1234, 0x7FFF, 0x1234, 0x0002, 0x8003};

    const struct {
        const char* name;
        const Bytes& frame;
        bool direct;
        const std::vector<std::uint16_t>& expected;
    } cases[] = {
        {"colour key skipped", keyed, false, skipped},
        {"no key with Opaque", opaque, false, all},
        {"run-length", rle, false, skipped},
        {"drawSprite16 directly", keyed, true, skipped},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        make16(canvas, 3, 2);
        const int result = c.direct ? canvas.drawSprite16(c.frame, 0, 0) : canvas.drawSprite(c.frame, 0, 0);
        EXPECT_EQ(result, Canvas::SpriteDrawn) << c.name;
        EXPECT_EQ(pixelsOf16(canvas), c.expected) << c.name;
    }
}

TEST(SpriteFrameTest, EightBitFramesOnSixteenBitCanvasesGoThroughTheColourTable)
{
    const Bytes raw = makeRawFrame(pictureFromText({"1~", "~2"}));
    const Bytes fill = makeRunLengthFrame(pictureFromText({"333", ".4."}), F::FillRuns);
    // The raw picture is 2 pixels wide on a canvas 3 wide, so entries 2 and 5 lie outside it and
    // stay 0, like its two transparent pixels.
    const struct {
        const char* name;
        const Bytes& frame;
        std::vector<int> indices;   // -1: left alone
    } cases[] = {
        {"raw", raw, {1, -1, -1, -1, 2, -1}},
        {"fill runs", fill, {3, 3, 3, -1, 4, -1}},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        make16(canvas, 3, 2);
        EXPECT_EQ(canvas.drawSprite8To16(c.frame, 0, 0), Canvas::SpriteDrawn) << c.name;
        const auto pixels = pixelsOf16(canvas);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const int index = c.indices[i];
            // The expected colour is read from the canvas's own table, so the test checks that the
            // frame's index is looked up there and does not depend on the colours in the palette.
            const std::uint16_t expected = index < 0 ? 0 : canvas.colourTable[index];
            EXPECT_EQ(pixels[i], expected) << c.name << " pixel " << i;
        }
    }
}

// Damaged frames are refused whole: nothing is drawn and nothing outside the frame is read.
TEST(SpriteFrameTest, DamagedFramesAreRefusedWhole)
{
    const Bytes rle = makeRunLengthFrame(pictureFromText({"1.2", "334"}));
    const Bytes raw = makeRawFrame(pictureFromText({"123", "456"}));
    const Bytes fill = makeRunLengthFrame(pictureFromText({"555", "5.6"}), F::FillRuns);
    // Takes the frame by value, so each case damages its own copy and the intact frame can be used
    // for the next one.
    auto damaged = [](Bytes frame, const std::function<void(Bytes&)>& damage) {
        damage(frame);
        return frame;
    };
    // The patches at 4 and 8 hit the width and the height, where 0xFFFFFFFF reads as -1. The
    // hand-coded rows are 3 wide: {1, 3, 1, 2, 3} skips 1 and copies 3, reaching column 4, and {0,
    // 3, 1, 2} announces three values but holds two. In the row of 64 zeros each pair is an empty
    // skip and an empty run, which never advances, so only the end of the data can stop it.
    const struct {
        const char* name;
        Bytes frame;
    } cases[] = {
        {"shorter than the header", Bytes(rle.begin(), rle.begin() + 19)},
        {"negative width", damaged(rle, [](Bytes& f) { patchU32(f, 4, 0xFFFFFFFF); })},
        {"negative height", damaged(rle, [](Bytes& f) { patchU32(f, 8, 0x80000000); })},
        {"row table beyond the frame", damaged(rle, [](Bytes& f) { patchU32(f, 8, 1000); })},
        {"run-length row offset beyond the frame", damaged(rle, [](Bytes& f) { patchU32(f, rowEntryOffset(1), 0xFFFFFFF0); })},
        {"raw row offset beyond the frame", damaged(raw, [](Bytes& f) { patchU32(f, rowEntryOffset(0), 5000); })},
        {"raw row crossing the frame's end", damaged(raw, [](Bytes& f) { patchU32(f, rowEntryOffset(1), static_cast<std::uint32_t>(f.size() - 2)); })},
        {"raw rows cut short", Bytes(raw.begin(), raw.end() - 1)},
        {"skip overrunning the width", makeFrameFromRows(3, {{4}})},
        {"copy run overrunning the width", makeFrameFromRows(3, {{1, 3, 1, 2, 3}})},
        {"copy run past the frame's end", makeFrameFromRows(3, {{0, 3, 1, 2}})},
        {"row ending before the width", makeFrameFromRows(3, {{1}})},
        {"fill run without its value", makeFrameFromRows(3, {{0, 7}}, F::FillRuns)},
        {"fill run overrunning the width", makeFrameFromRows(3, {{1, 7, 9}}, F::FillRuns)},
        {"run-length rows cut short", Bytes(fill.begin(), fill.end() - 1)},
        {"endless empty runs", makeFrameFromRows(3, {Bytes(64, 0)})},
    };
    // Each case runs at both canvas depths, because an 8-bit frame on a 16-bit canvas is converted
    // through the colour table and needs the same checks there.
    for (const auto& c : cases) {
        Canvas eight;
        make8(eight, 4, 3);
        EXPECT_EQ(eight.drawSprite(c.frame, 0, 0), Canvas::SpriteRefused) << c.name;
        // Some cases damage only the last row. The good rows above it must not appear either, so
        // checking has to finish before the first pixel is written.
        EXPECT_EQ(textOf(eight), (Text{"....", "....", "...."})) << c.name;
        Canvas sixteen;
        make16(sixteen, 4, 3);
        const auto before = pixelsOf16(sixteen);
        EXPECT_EQ(sixteen.drawSprite(c.frame, 0, 0), Canvas::SpriteRefused) << c.name;
        EXPECT_EQ(pixelsOf16(sixteen), before) << c.name;
    }
}

TEST(SpriteFrameTest, DepthsThatDoNotMatchAreRefused)
{
    const Bytes frame8 = makeRawFrame(pictureFromText({"1"}));
    const Bytes frame16 = makeRawFrame({{0x7FFF}}, F::Pixels16);
    Canvas eight;
    make8(eight, 2, 2);
    Canvas sixteen;
    make16(sixteen, 2, 2);
    // The depths of frame and canvas must both suit the call, and one mismatch is enough to
    // refuse. drawSprite16 rejects a 16-bit frame on the 8-bit canvas and an 8-bit frame on the
    // 16-bit one.
    EXPECT_EQ(eight.drawSprite(frame16, 0, 0), Canvas::SpriteRefused);
    EXPECT_EQ(eight.drawSprite16(frame16, 0, 0), Canvas::SpriteRefused);
    EXPECT_EQ(eight.drawSprite8To16(frame8, 0, 0), Canvas::SpriteRefused);
    EXPECT_EQ(sixteen.drawSprite16(frame8, 0, 0), Canvas::SpriteRefused);
    EXPECT_EQ(sixteen.drawSprite8To16(frame16, 0, 0), Canvas::SpriteRefused);
    EXPECT_EQ(textOf(eight), (Text{"..", ".."}));
}

TEST(SpriteFrameTest, TransparencyTestReadsTheFramesOfAStoredBitmap)
{
    // The order here gives the frame numbers used below: 0 is raw 8-bit, 1 the same picture
    // flagged opaque, 2 is 16-bit and 3 run-length.
    const Bytes bitmap = makeBitmap({
        makeRawFrame(pictureFromText({"1~", "~2"})),
        makeRawFrame(pictureFromText({"1~", "~2"}), F::Opaque),
        makeRawFrame({{0x8000, 0x7FFF}}, F::Pixels16),
        makeRunLengthFrame(pictureFromText({".1.2"})),
    });
    Bytes badEntry = bitmap;
    patchU32(badEntry, BitmapHeader::Size + 8, 0xFFFFFF00);   // frame 1's offset

    // A point outside an existing frame counts as transparent, but a frame that cannot be found
    // counts as not transparent. For 16-bit frames this test goes by bit 15, so 0x7FFF is
    // transparent here although drawing writes it.
    const struct {
        const char* name;
        // The last case binds a temporary to this reference. Brace initialisation of the aggregate
        // keeps it alive as long as cases.
        const Bytes& bitmap;
        int x, y, frame;
        bool transparent;
    } cases[] = {
        {"8-bit 254", bitmap, 1, 0, 0, true},
        {"8-bit index", bitmap, 1, 1, 0, false},
        {"no transparency", bitmap, 1, 0, 1, false},
        {"16-bit bit 15 set", bitmap, 0, 0, 2, false},
        {"16-bit bit 15 clear", bitmap, 1, 0, 2, true},
        {"run-length skip", bitmap, 2, 0, 3, true},
        {"run-length run", bitmap, 3, 0, 3, false},
        {"outside the frame", bitmap, 2, 0, 0, true},
        {"frame index beyond the count", bitmap, 0, 0, 4, false},
        {"negative frame index", bitmap, 0, 0, -1, false},
        {"frame entry outside the bitmap", badEntry, 1, 0, 1, false},
        {"bitmap cut inside the table", Bytes(bitmap.begin(), bitmap.begin() + 20), 1, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shape::isTransparentAt(c.bitmap, c.x, c.y, c.frame), c.transparent) << c.name;
}

TEST(SpriteFrameTest, HitTestFindsPixelsWrittenByRuns)
{
    // The same bytes mean different things with and without FillRuns, so each frame is probed only
    // in the row coded for it. Row 0 of frame has its run in columns 2 to 4, and row 1 of fill has
    // its run in columns 0 to 2.
    const Bytes frame = makeFrameFromRows(6, {{2, 3, 1, 2, 3, 1}, {0, 7, 9, 3}}, 0, 1, 0);
    const Bytes fill = makeFrameFromRows(6, {{2, 3, 1, 2, 3, 1}, {0, 7, 9, 3}}, F::FillRuns, 1, 0);
    // Drawn at (11, 20) with origin (1, 0): column c lies at x = 10 + c.
    for (int column = -1; column <= 6; ++column) {
        const int hit = column >= 2 && column <= 4 ? 1 : 0;
        EXPECT_EQ(hitTestRunLengthFrame(frame, 11, 20, 10 + column, 20), hit) << column;
        EXPECT_EQ(hitTestRunLengthFrame(fill, 11, 20, 10 + column, 21), column >= 0 && column <= 2 ? 1 : 0) << column;
    }
    EXPECT_EQ(hitTestRunLengthFrame(frame, 11, 20, 13, 22), 0);   // below the frame
    // A raw frame gives no hit even on a filled pixel, as the function answers only for run-length
    // frames.
    EXPECT_EQ(hitTestRunLengthFrame(makeRawFrame(pictureFromText({"111"})), 0, 0, 1, 0), 0);
    EXPECT_EQ(hitTestRunLengthFrame(makeFrameFromRows(6, {{2, 3, 1}}), 0, 0, 3, 0), 0);   // run cut short
}

} // namespace spriteframetest
