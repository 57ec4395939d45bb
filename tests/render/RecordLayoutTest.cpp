/*
 * Pins the stored byte layout of the material and bitmap records by comparing fields with literal
 * bytes in both directions. The values are chosen so that a shifted field or a swapped byte order
 * shows up. Both records store wider fields low byte first, and read must refuse a span that is
 * too short.
 */
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/BitmapInfo.h"
#include "render/Material.h"

namespace recordlayouttest {

TEST(RecordLayoutTest, MaterialFieldsSitAtTheirStoredOffsets)
{
    Material m;
    m.bitmapId = 0x1234;
    m.flags = 0x00000C08;
    m.firstTriangle = 7;
    m.triangleCount = 0x0102;
    m.baseAlpha = 200;
    m.alpha = 100;
    m.firstFrame = 1;
    m.lastFrame = 4;
    m.frame = 2;
    m.framesPerSecond = 15;
    m.animationMode = Material::PingPong;
    m.animationState = 0x80;
    m.lastFrameTick = 0xA1B2C3D4;
    std::array<std::uint8_t, Material::StoredSize> bytes{};
    m.write(bytes);
    // The two-byte triangleCount 0x0102 sits at offset 10 as 02 01, and the tick fills the last
    // four bytes, 20 to 23.
    const std::array<std::uint8_t, Material::StoredSize> expected = {
        0x34, 0x12, 0, 0, 0x08, 0x0C, 0, 0, 7, 0, 0x02, 0x01, 200, 100, 1, 4, 2, 15, 3, 0x80, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(bytes, expected);

    Material back;
    ASSERT_TRUE(back.read(bytes));
    EXPECT_EQ(back.lastFrameTick, 0xA1B2C3D4u);
    EXPECT_EQ(back.triangleCount, 0x0102);
    EXPECT_TRUE(back.isTranslucent());
    EXPECT_TRUE(back.hasStarted());
    EXPECT_FALSE(back.read(std::span<const std::uint8_t>(bytes.data(), 23)));
    EXPECT_FALSE(Material{}.hasStarted());
}

TEST(RecordLayoutTest, BitmapInfoFieldsSitAtTheirStoredOffsets)
{
    std::vector<std::uint8_t> bytes(BitmapInfo::StoredSize);
    // Byte i holds i + 1, so a value names its place: colourKey 0x1211 comes from offsets 16 and
    // 17.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    BitmapInfo info;
    ASSERT_TRUE(info.read(bytes));
    EXPECT_EQ(info.texelLayout, 2);
    EXPECT_EQ(info.log2Width, 5);
    EXPECT_EQ(info.valid, 16);
    EXPECT_EQ(info.colourKey, 0x1211);
    EXPECT_EQ(info.frameWidth, 0x18171615u);
    EXPECT_EQ(info.height, 0x2C2B2A29u);
    EXPECT_EQ(info.frameCount, 0x2E2D);
    EXPECT_EQ(info.compressed, 47);
    std::array<std::uint8_t, BitmapInfo::StoredSize> written{};
    info.write(written);
    // Comparing the whole record also covers bytes whose fields have no check above.
    EXPECT_TRUE(std::equal(written.begin(), written.end(), bytes.begin()));
    EXPECT_FALSE(info.read(std::span<const std::uint8_t>(bytes.data(), 47)));
}

} // namespace recordlayouttest
