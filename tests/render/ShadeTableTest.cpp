// Shade table entries and tile output shapes, against the shading formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/ShadeTable.h"
#include "render/TileOutput.h"

namespace shadetabletest {

int channel(int c, int level, double factor)
{
    const double f = level / 63.0;
    const double brightness = 1.62 * f + 0.2;
    const double highlight = f >= 0.75 ? (f - 0.75) * (f - 0.75) * factor * 32 : 0.0;
    return static_cast<int>(std::clamp(std::nearbyint((c / 256.0 * brightness + highlight) * 256.0), 0.0, 255.0));
}

// The three channels run differently, so a swapped or dropped channel shows in the results. Green
// wraps at 256: entry 100 is 100, 188, 155.
ShadeTable::PaletteEntries testPalette()
{
    ShadeTable::PaletteEntries p{};
    for (int i = 0; i < 256; ++i)
        p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7),
                                          static_cast<std::uint8_t>(255 - i), 0};
    return p;
}

TEST(ShadeTable, EntriesFollowTheBrightnessAndHighlightOfEachLevel)
{
    const auto palette = testPalette();
    ShadeTable rgb, swapped, c565, c555, nearest;
    ASSERT_TRUE(rgb.buildShadeTable(palette, false, true, 4));
    ASSERT_TRUE(swapped.buildShadeTable(palette, true, true, 4));
    ASSERT_TRUE(c565.buildShadeTable(palette, false, true, 2));
    ASSERT_TRUE(c555.buildShadeTable(palette, false, false, 2));
    ASSERT_TRUE(nearest.buildShadeTable(palette, false, true, 1));
    // The refused entry size of 3 must leave the table built just before intact, because the loop
    // below still reads nearest as a one-byte table.
    EXPECT_FALSE(nearest.buildShadeTable(palette, false, true, 3));
    // 47 and 48 lie on either side of the highlight: 47 / 63 is 0.746 and 48 / 63 is 0.762, with
    // the limit at 0.75.
    for (int level : {0, 20, 47, 48, 63}) {
        for (int index : {0, 1, 100, 200, 255}) {
            SCOPED_TRACE(testing::Message() << level << " " << index);
            const auto& e = palette[static_cast<std::size_t>(index)];
            const std::uint32_t r = channel(e[0], level, 0.8), g = channel(e[1], level, 0.8), b = channel(e[2], level, 0.8);
            // The upper 16 bits are filled to show that they do not take part in the lookup, which
            // depends on the level and index below them.
            const std::uint32_t word = static_cast<std::uint32_t>(level * 256 + index) | 0xABCD0000u;
            EXPECT_EQ(rgb.entry(word), (r << 16) | (g << 8) | b);
            EXPECT_EQ(swapped.entry(word), (b << 16) | (g << 8) | r);
            // The narrow formats drop the low bits without rounding: 199 becomes 24 in five bits
            // and 49 in six.
            EXPECT_EQ(c565.entry(word), ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            EXPECT_EQ(c555.entry(word), ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
            long best = -1;
            std::uint32_t bestIndex = 0;
            for (int i = 0; i < 256; ++i) {
                const auto& p = palette[static_cast<std::size_t>(i)];
                // The casts to long keep the differences signed; r, g and b are unsigned and would
                // wrap when larger than the palette value.
                const long d = (p[0] - long(r)) * (p[0] - long(r)) + (p[1] - long(g)) * (p[1] - long(g)) +
                               (p[2] - long(b)) * (p[2] - long(b));
                // The strict comparison keeps the lowest index among equally near entries, and the
                // table has to settle ties the same way.
                if (best < 0 || d < best) {
                    best = d;
                    bestIndex = static_cast<std::uint32_t>(i);
                }
            }
            EXPECT_EQ(nearest.entry(word), bestIndex);
        }
    }
}

TEST(ShadeTable, RampsStepInSeventhsWithTheirOwnHighlight)
{
    std::array<ShadeTable::RampGroup, ShadeTable::RampGroupCount> groups{};
    for (auto& g : groups)
        g = {{0.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.0f}, 0.0f};
    // Only group 3 gets a highlight, so that group 0, with the same colours, can show that the
    // factor belongs to one group.
    groups[3].highlight = 2.0f;
    ShadeTable table;
    ASSERT_TRUE(table.buildRampPalette(groups, true, 4));
    // Entry 3 * 8 + 7 is the end colour: red 255 (256 capped), green 128, blue 0.
    const auto& end = table.workingPalette()[31];
    EXPECT_EQ(end[0], 255);
    EXPECT_EQ(end[1], 128);
    EXPECT_EQ(end[2], 0);
    // Entry 1 is one seventh of the way from 0 to 1: 256 / 7 is 36.57, cut to 36 and not rounded.
    EXPECT_EQ(table.workingPalette()[1][0], static_cast<std::uint8_t>(256.0f / 7.0f));
    const std::uint32_t r = channel(255, 60, 2.0), g = channel(128, 60, 2.0), b = channel(0, 60, 2.0);
    EXPECT_EQ(table.entry(60 * 256 + 31), (r << 16) | (g << 8) | b);
    // Entry 7 ends group 0, which has no highlight: green 128 at level 60 gives 223, while the
    // same green in group 3 is pushed up to 255.
    EXPECT_EQ(table.entry(60 * 256 + 7) & 0xFF00, static_cast<std::uint32_t>(channel(128, 60, 0.0)) << 8);
}

TEST(TileOutput, BackgroundWordsTakeLevelAndColour)
{
    // The level is the brightness times 64, cut to an integer and held within 0 to 63: 0.2 gives
    // 12 (0x0C), 0.97 gives 62 and 1.0 is capped at 63. It sits above the colour byte, the bits
    // over it are all set, and a colour such as 0x1FF keeps its low byte only.
    const struct {
        int colour;
        float brightness;
        std::uint32_t word;
    } cases[] = {
        {5, 1.0f, 0xFFFFFF05}, {5, 0.5f, 0xFFFFE005}, {5, -2.0f, 0xFFFFC005},
        {0x1FF, 0.01f, 0xFFFFC0FF}, {3, 0.97f, 0xFFFFFE03}, {3, 0.99f, 0xFFFFFF03}, {3, 0.2f, 0xFFFFCC03},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TileOutput::backgroundWord(c.colour, c.brightness), c.word) << c.colour << " " << c.brightness;
    TileOutput out;
    out.setBackground(5, 1.0f);
    for (std::uint32_t w : out.buffer())
        ASSERT_EQ(w, 0xFFFFFF05u);
}

TEST(TileOutput, WideningAndLineSkippingShapeTheTileAndItsBorderIsCut)
{
    ShadeTable table;
    ShadeTable::PaletteEntries palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), 0, 0, 0};
    ASSERT_TRUE(table.buildShadeTable(palette, false, true, 4));
    const std::uint32_t redAt31 = table.entry(31 * 256 + 200) & 0xFF0000;
    ASSERT_NE(redAt31, 0u);

    for (const bool widen : {false, true})
        for (const bool skip : {false, true}) {
            SCOPED_TRACE(testing::Message() << widen << skip);
            // Destination 40 x 40 with a guard: the second tile column is cut at x 40.
            std::vector<std::uint32_t> pixels(40 * 41, 0xDEADBEEF);
            TileOutput out;
            out.setOutputFormat(4);
            out.setOutputFlags(widen, skip);
            out.setTileClip(1, 1);
            out.setBackground(0, 0.0f);
            out.beginTileOutput(reinterpret_cast<std::uint8_t*>(pixels.data()), 40 * 4, 40, 40);
            // The word is written straight into the 16 x 16 tile buffer, row first, in place of a
            // drawn polygon.
            out.buffer()[3 * 16 + 5] = 31 * 256 + 200; // tile pixel (5, 3)
            out.output(table, 1, 0);
            // Sending the tile out also refills its buffer with the background word, ready for the
            // next tile.
            EXPECT_EQ(out.buffer()[3 * 16 + 5], out.background());
            // The tile is output at column 1, so its pixels start at x 16, or at 32 when widened.
            // With line skipping alone, tile pixel (5, 3) lands at (21, 6).
            const int x = (16 + 5) * (widen ? 2 : 1);
            const int y = 3 * (skip ? 2 : 1);
            for (int py = 0; py < 41; ++py)
                for (int px = 0; px < 40; ++px) {
                    const std::uint32_t p = pixels[static_cast<std::size_t>(py * 40 + px)];
                    const int tileX0 = 16 * (widen ? 2 : 1);
                    // With line skipping the 16 tile rows go to the even rows 0 to 30, and the odd
                    // rows between them must keep the guard value. The same value in row 40 and
                    // left of the tile shows that nothing is written outside.
                    const bool inTile = px >= tileX0 && px < 2 * tileX0 && py < 40 && (skip ? py % 2 == 0 && py < 32 : py < 16);
                    const bool mark = py == y && (px == x || (widen && px == x + 1));
                    ASSERT_EQ(p, mark ? redAt31 : inTile ? table.entry(0) : 0xDEADBEEF) << px << "," << py;
                }
        }
}

} // namespace shadetabletest
