/*
 * Generates the sample art into a temporary game folder, loads its fonts through the real bitmap
 * archive and checks the pixels they print. Each test draws on a small 8-bit canvas cleared to 0
 * and scans it for ink. The checks are about shape and proportion, not exact pixels, so they
 * tolerate small differences in rendering. Because the art is rendered from the DejaVu fonts in
 * the system folder, those have to be installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Gumps/FontTable.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/TextPen.h"
#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "scene/BitmapManager.h"
#include "tests/support/TempDir.h"
#include "tools/GumpArt.h"

namespace {

// The sample art written into a fresh game folder, its fonts loaded into the font table.
class SampleFonts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the art is written before BitmapManager is given the archive's path,
        // and the font table comes last because its loader reads through bitmaps. A failed
        // assertion returns from here and the test body is not run.
        std::filesystem::create_directories(game.file("static"));
        std::string error;
        ASSERT_TRUE(GumpArt::write(game.path(), "/usr/share/fonts/truetype/dejavu", error)) << error;
        bitmaps = std::make_unique<BitmapManager>(game.file("static/bitmapsh.flx"), game.file("static/sdInfo.flx"));
        // Drops any table left by an earlier test in the same process, so these fonts are the ones
        // loaded.
        FontTable::destroy();
        FontTable::create([this](int bitmap) { return bitmaps->readBitmap(bitmap); });
    }
    // Runs before the fixture's members are destroyed, so the table is gone before the manager its
    // loader refers to.
    void TearDown() override { FontTable::destroy(); }

    testsupport::TempDir game;
    // Declared after game, so it is destroyed first, while the folder still exists.
    std::unique_ptr<BitmapManager> bitmaps;
};

TEST_F(SampleFonts, TheRenderedFontsAndButtonsLoadFromTheBitmapArchiveAndTextPrintsInsideItsMeasuredBox)
{
    for (int i = 0; i < FontTable::FontCount; ++i) {
        const Font& font = FontTable::font(i);
        ASSERT_TRUE(font.loaded()) << i;
        EXPECT_GT(font.ascent(), 0) << i;
        EXPECT_GT(font.lineHeight(), font.ascent() / 2) << i;
        EXPECT_GE(font.charWidth('W'), font.charWidth('i')) << i;
        EXPECT_GT(font.charWidth('i'), 0) << i;
        EXPECT_GT(font.charWidth(0xBD), 0) << "the choice prefix glyph, font " << i;
    }

    Canvas canvas;
    canvas.create(120, 40, 8, nullptr, 0);
    canvas.clear(0);
    // A global pointer to a local canvas. It is reset before the first assertion that could leave
    // the test early, or it would dangle.
    gumps::currentCanvas = &canvas;
    TextPen pen(0);
    pen.x = 4;
    pen.y = 20;
    const Rect box = pen.measure("Hello");
    pen.print("Hello");
    int inside = 0, outside = 0;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if ((canvas.getPixel(x, y) & 0xFF) != 255)
                continue;
            // The measured box is relative to the pen's start at (4, 20), so it is shifted by that
            // much. Six extra rows are allowed below it.
            const bool in = x >= 4 + box.left && x < 4 + box.right && y >= 20 + box.top && y < 20 + box.bottom + 6;
            (in ? inside : outside) += 1;
        }
    }
    gumps::currentCanvas = nullptr;

    const std::vector<std::uint8_t> buttons = bitmaps->readBitmap(GumpArt::InterfaceBitmap);
    BitmapHeader header;
    ASSERT_TRUE(header.read(buttons));
    EXPECT_EQ(header.frameCount, 4);
    BitmapFrameHeader pressed;
    ASSERT_TRUE(pressed.read(BitmapHeader::findFrame(buttons, 1)));
    EXPECT_EQ(pressed.width, 64);
    // Shows that text was drawn at all; on a blank canvas the check for nothing outside would pass
    // by itself.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(SampleFonts, TheChoicePrefixByteDrawsASmallFilledBullet)
{
    // The prefix fonts of the choice list and the highlight font: a bullet is a compact blob in
    // the middle of the line, where a fraction or letter is tall and thin-stroked.
    for (int fontIndex = 0; fontIndex <= 7; ++fontIndex) {
        Canvas canvas;
        canvas.create(40, 40, 8, nullptr, 0);
        canvas.clear(0);
        gumps::currentCanvas = &canvas;
        TextPen pen(fontIndex);
        pen.x = 10;
        pen.y = 25;
        pen.print("\xBD");
        gumps::currentCanvas = nullptr;
        // The bounds start inside out, so the first inked pixel sets all four. With no ink the
        // width would come to -1 - 40 + 1 = -40, hence the assertion on ink before the sizes are
        // used.
        int left = canvas.width, right = -1, top = canvas.height, bottom = -1, ink = 0;
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                if ((canvas.getPixel(x, y) & 0xFF) == 0)
                    continue;
                ++ink;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        ASSERT_GT(ink, 0) << "font " << fontIndex;
        const int width = right - left + 1, height = bottom - top + 1;
        const int ascent = FontTable::font(fontIndex).ascent();
        EXPECT_LE(height, ascent / 2) << "font " << fontIndex;
        // Width and height may differ by one pixel, which allows for rounding of a round dot.
        EXPECT_LE(std::abs(width - height), 1) << "font " << fontIndex;
        // At least half of the bounding box is inked: a 5 by 5 dot needs 13 pixels, as 13 * 2 = 26
        // reaches 25. A thin outline falls short.
        EXPECT_GE(ink * 2, width * height) << "font " << fontIndex;
        EXPECT_LT(bottom, 25) << "sits above the baseline, font " << fontIndex;
        EXPECT_GT(top, 25 - ascent) << "font " << fontIndex;
    }
}

TEST_F(SampleFonts, TheJournalOrnamentBytesDrawAsFlatStrokesNotFractions)
{
    // The separator between journal entries prints 0xBC, 0xBD, 0xBE: either side of the bullet a
    // stroke a few pixels high, where a fraction would be as tall as a digit.
    for (int fontIndex = 0; fontIndex < FontTable::FontCount; ++fontIndex) {
        for (const char* ornament : {"\xBC", "\xBE"}) {
            Canvas canvas;
            canvas.create(80, 80, 8, nullptr, 0);
            canvas.clear(0);
            gumps::currentCanvas = &canvas;
            TextPen pen(fontIndex);
            pen.x = 10;
            pen.y = 60;
            pen.print(ornament);
            gumps::currentCanvas = nullptr;
            int left = canvas.width, right = -1, top = canvas.height, bottom = -1;
            for (int y = 0; y < canvas.height; ++y) {
                for (int x = 0; x < canvas.width; ++x) {
                    if ((canvas.getPixel(x, y) & 0xFF) == 0)
                        continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
            // With no ink right is still -1 and left 80, so this also catches a glyph that draws
            // nothing.
            ASSERT_GE(right, left) << "font " << fontIndex;
            const int width = right - left + 1, height = bottom - top + 1;
            // A stroke 3 pixels high has to be at least 9 wide. The mask keeps a signed char from
            // printing as ffffffbc instead of bc.
            EXPECT_GE(width, 3 * height) << "font " << fontIndex << " byte " << std::hex << (ornament[0] & 0xFF);
        }
    }
}

} // namespace
