/*
 * Converts small hand-built bitmaps to 1-5-5-5 texels, from palette indices and from 5-6-5, and
 * compares the result texel by texel. bitmapOf lays out the source and texel reads the result,
 * both relying on one frame that starts at byte 24 and whose texels start 28 bytes further on. The
 * remaining checks cover dropped mip levels, unusual row tables and a row offset outside the
 * frame.
 */
#include "scene/BitmapConversion.h"

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/LogPalette.h"
#include "core/detail/LittleEndian.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One 2 x 2 raw frame with the 5-6-5 magenta key and the given texel bytes.
Bytes bitmapOf(std::uint32_t formatFlags, const Bytes& texels, int mips = 0)
{
    // A 16-byte header and one 8-byte table entry, offset then size, put the frame at byte 24.
    Bytes bitmap(16 + 8, 0);
    detail::storeU16(bitmap, 0, 2);
    bitmap[2] = static_cast<std::uint8_t>(mips);
    detail::storeU16(bitmap, 4, 2);
    detail::storeU16(bitmap, 8, 1);
    Bytes frame(28, 0);
    // The key sits in bits 12 to 27 of the flags word; the shift binds tighter than the ors.
    detail::storeU32(frame, 0, 0x20000000u | formatFlags | 0xF81Fu << 12);
    detail::storeU32(frame, 4, 2);
    detail::storeU32(frame, 8, 2);
    const std::uint32_t rowBytes = (formatFlags & 0x400) ? 4 : 2;
    // Row offsets count from the frame's start: 20 header bytes and two 4-byte offsets make 28.
    detail::storeU32(frame, 20, 28);
    detail::storeU32(frame, 24, 28 + rowBytes);
    frame.insert(frame.end(), texels.begin(), texels.end());
    detail::storeU32(bitmap, 16, 24);
    detail::storeU32(bitmap, 20, static_cast<std::uint32_t>(frame.size()));
    bitmap.insert(bitmap.end(), frame.begin(), frame.end());
    return bitmap;
}

std::uint16_t texel(const Bytes& bitmap, int i)
{
    return detail::loadU16(bitmap, 24 + 28 + 2 * static_cast<std::size_t>(i));
}

TEST(BitmapConversion, PaletteTexelsBecomeOpaque1555AndTheKeyStaysTransparent)
{
    std::array<win::PALETTEENTRY, 256> palette{};
    palette[1] = {255, 0, 0, 0};
    palette[2] = {8, 16, 255, 0};
    const Bytes converted = BitmapConversion::to1555(bitmapOf(0, {1, 254, 2, 0}, 1), palette);
    ASSERT_EQ(converted.size(), 24u + 28 + 8);
    EXPECT_EQ(converted[2], 0) << "no mip levels";
    EXPECT_EQ(detail::loadU32(converted, 24) >> 8 & 7, 5u);
    EXPECT_EQ(detail::loadU32(converted, 24) >> 12 & 0xFFFF, 0x7C1Fu);
    EXPECT_EQ(detail::loadU32(converted, 24 + 24), 32u) << "rows 4 bytes apart";
    // Red 255 keeps its top five bits, 31 << 10 = 0x7C00, and bit 15 marks it opaque: 0xFC00.
    // Index 254 becomes the key 0x7C1F with bit 15 clear, while index 0 is plain opaque black.
    EXPECT_EQ(texel(converted, 0), 0xFC00);
    EXPECT_EQ(texel(converted, 1), 0x7C1F);
    EXPECT_EQ(texel(converted, 2), 0x8000 | 1 << 10 | 2 << 5 | 31);
    EXPECT_EQ(texel(converted, 3), 0x8000);

    const Bytes texels = {0xFF, 0xFF, 0x00, 0xF8, 0x1F, 0xF8, 0x1F, 0x00};   // white, red, key, blue
    const Bytes keyed = BitmapConversion::from565To1555(bitmapOf(0x400, texels));
    ASSERT_EQ(keyed.size(), 24u + 28 + 8);
    EXPECT_EQ(detail::loadU32(keyed, 24) >> 8 & 3, 1u);
    EXPECT_EQ(texel(keyed, 0), 0xFFFF);
    EXPECT_EQ(texel(keyed, 1), 0xFC00);
    EXPECT_EQ(texel(keyed, 2), 0x7C1F);
    EXPECT_EQ(texel(keyed, 3), 0x801F);
    // The extra flag turns the key off, so the same magenta texel gains bit 15: 0x7C1F becomes
    // 0xFC1F.
    const Bytes opaque = BitmapConversion::from565To1555(bitmapOf(0x40000400, texels));
    EXPECT_EQ(texel(opaque, 2), 0xFC1F) << "without a key every texel is opaque";

    // Rows start where the row table says, even when the stored width does not match their spacing:
    // each row keeps its texels, and every row of the result lies inside it.
    const struct {
        std::uint32_t width;
        std::uint32_t row0, row1;
        std::uint32_t converted0, converted1;
    } rowTables[] = {{2, 28, 30, 28, 32}, {19460, 28, 30, 28, 32}, {2, 30, 28, 32, 28}};
    for (const auto& c : rowTables) {
        Bytes source = bitmapOf(0, {1, 254, 2, 0});
        detail::storeU32(source, 24 + 4, c.width);
        detail::storeU32(source, 24 + 20, c.row0);
        detail::storeU32(source, 24 + 24, c.row1);
        const Bytes rows = BitmapConversion::to1555(source, palette);
        ASSERT_EQ(rows.size(), 24u + 28 + 8) << c.width;
        EXPECT_EQ(detail::loadU32(rows, 24 + 20), c.converted0) << c.width;
        EXPECT_EQ(detail::loadU32(rows, 24 + 24), c.converted1) << c.width;
    }

    Bytes damaged = bitmapOf(0, {1, 2, 3, 4});
    // This is row 1's offset; 900 lies far beyond the 32-byte frame, and both conversions answer
    // with an empty result.
    detail::storeU32(damaged, 24 + 24, 900);
    EXPECT_TRUE(BitmapConversion::to1555(damaged, palette).empty());
    EXPECT_TRUE(BitmapConversion::from565To1555(damaged).empty());
}

} // namespace
