// Texture surfaces from bitmaps: the format search, conversion into the chosen formats, mip
// skipping, reloads and read-back, on the drawing device.

#include "render/DirectXTextureSurfaces.h"

#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Palette.h"
#include "platform/gfx/Surface.h"
#include "render/MipLevelRule.h"
#include "tests/render/directx/FakeBitmapSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace gfx;
using S = DirectXTextureSurfaces;

// Attaches the surface maker to a real device, a palette and the in-memory bitmaps, and collects
// its failure messages. Tests release the surfaces they create themselves, since TearDown only
// lets go of the palette and the device.
class TextureSurfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        failureInjection().reset();
        ASSERT_EQ(directDrawCreateEx(nullptr, &dd), kOk);
        std::vector<PaletteEntry> entries(256);
        // Just the two indices used by the keyed test get a colour: 1 is a dull red and 254, the
        // key index, a dark grey that shows if the key is ignored.
        entries[1] = {200, 40, 40, 0};
        entries[254] = {64, 64, 64, 0};
        ASSERT_EQ(dd->createPalette(kPalette8Bit, entries.data(), &palette, nullptr), kOk);
        surfaces.attach(dd, palette, &bitmaps, [this](const char* m, Result) { reports.push_back(m ? m : ""); });
    }
    void TearDown() override
    {
        palette->release();
        dd->release();
        failureInjection().reset();
    }
    // Raw texel (x, y) of level 0 of a surface.
    std::uint32_t texel(Surface* s, int x, int y)
    {
        SurfaceDesc d;
        EXPECT_EQ(s->lock(nullptr, &d, kLockWait | kLockReadOnly, nullptr), kOk);
        // Works for formats that store each texel separately. A two-byte texel fills the low half
        // of v and the rest stays zero, so results compare directly with 16-bit values.
        const std::uint32_t bytes = d.pixelFormat.bitCount / 8;
        std::uint32_t v = 0;
        std::memcpy(&v, static_cast<const std::uint8_t*>(d.surface) + y * d.pitch + x * bytes, bytes);
        s->unlock(nullptr);
        return v;
    }

    DirectDraw* dd = nullptr;
    Palette* palette = nullptr;
    FakeBitmapSource bitmaps;
    S surfaces;
    std::vector<std::string> reports;
};

TEST_F(TextureSurfaces, FormatSearchTakesTheFirstAcceptedFormatOfEachKind)
{
    struct Case {
        const char* name;
        bool only4444;
        bool force4444;
        std::vector<PixelFormat> rejected;
        S::Choices expected;
        TexelCopyRoutine routine;
    };
    // Never attached to a device; it only supplies the format records that the cases reject.
    const S table;
    // Where DXT is refused, each compressed kind falls back to the choice of its uncompressed
    // counterpart, as the last case shows: without 5-6-5 both opaque kinds end up as 8-8-8. The
    // expected copy routine follows the alpha format, 32-bit or 4-4-4-4.
    const Case cases[] = {
        {"every format", false, false, {}, {S::Rgb565, S::Argb1555, S::Argb8888, S::Dxt1, S::Dxt1, S::Dxt5}, copyAlphaInto32},
        {"only 4-4-4-4", true, false, {}, {S::Argb4444, S::Argb4444, S::Argb4444, S::Argb4444, S::Argb4444, S::Argb4444},
         copyAlphaInto4444},
        {"forced 4-4-4-4 alpha", false, true, {}, {S::Rgb565, S::Argb1555, S::Argb4444, S::Dxt1, S::Dxt1, S::Dxt5},
         copyAlphaInto4444},
        {"no DXT, no 5-6-5", false, false,
         {table.format(S::Dxt1), table.format(S::Dxt5), table.format(S::Rgb565)},
         {S::Rgb888, S::Argb1555, S::Argb8888, S::Rgb888, S::Argb1555, S::Argb8888}, copyAlphaInto32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failureInjection().acceptOnly4444 = c.only4444;
        failureInjection().rejectedFormats = c.rejected;
        // A fresh object per case, so the choices of one search cannot carry over into the next.
        S s;
        s.attach(dd, palette, &bitmaps, {});
        s.setForce4444Alpha(c.force4444);
        ASSERT_TRUE(s.searchFormats());
        EXPECT_EQ(s.choices().opaque, c.expected.opaque);
        EXPECT_EQ(s.choices().colourKey, c.expected.colourKey);
        EXPECT_EQ(s.choices().alpha, c.expected.alpha);
        EXPECT_EQ(s.choices().compressedOpaque, c.expected.compressedOpaque);
        EXPECT_EQ(s.choices().compressedColourKey, c.expected.compressedColourKey);
        EXPECT_EQ(s.choices().compressedAlpha, c.expected.compressedAlpha);
        EXPECT_EQ(s.copyRoutine(), c.routine);
    }
}

TEST_F(TextureSurfaces, FormatSearchFailsWithItsMessage)
{
    // 4-4-4-4 has to be refused too, because the search accepts it for opaque textures when
    // nothing else is left.
    failureInjection().rejectedFormats = {surfaces.format(S::Rgb565), surfaces.format(S::Rgb888),
                                          surfaces.format(S::Argb8888), surfaces.format(S::Argb4444)};
    EXPECT_FALSE(surfaces.searchFormats());
    // Exactly one message: the search gives up at the first kind it cannot serve.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Unable to find opaque texture format!");
}

TEST_F(TextureSurfaces, KeyedPaletteBitmapBecomesColourKeyTextureWithHoles)
{
    ASSERT_TRUE(surfaces.searchFormats());
    bitmaps.add(10, makeInfo(1, 1, 0, false, true), {{1, 254, 254, 1}});
    Surface* s = surfaces.createTextureSurface(10, 0);
    ASSERT_NE(s, nullptr);
    // Channels are scaled to five bits and rounded: 200 * 31 / 255 is 24.3, giving 24, and 40 * 31
    // / 255 is 4.9, giving 5. The top bit marks the texel opaque.
    EXPECT_EQ(texel(s, 0, 0), 0x8000u | 24u << 10 | 5u << 5 | 5u);
    // For a hole only the clear alpha bit matters, so its colour bits are not checked.
    EXPECT_EQ(texel(s, 1, 0) & 0x8000u, 0u);
    s->release();
    // Without a key the same texels are opaque, through the opaque format.
    bitmaps.add(11, makeInfo(1, 1, 0, false, false), {{1, 254, 254, 1}});
    s = surfaces.createTextureSurface(11, 0);
    ASSERT_NE(s, nullptr);
    PixelFormat f;
    s->getPixelFormat(&f);
    EXPECT_EQ(f, surfaces.format(S::Rgb565));
    // Index 254 now yields its palette grey: 64 becomes 8 of 31 in red and blue, and 16 of 63 in
    // green, which has six bits.
    EXPECT_EQ(texel(s, 1, 0), (8u << 11) | (16u << 5) | 8u);
    s->release();
}

TEST_F(TextureSurfaces, KeyedSixteenBitBitmapReloadsAsItWasCreated)
{
    ASSERT_TRUE(surfaces.searchFormats());
    const std::uint16_t key = 0xF81F, red = 0xF800;
    TextureSourceInfo info = makeInfo(1, 1, 0, true, true);
    info.colourKey = key;
    // Lays out a 2 x 2 bitmap as a, b over b, a, low byte first.
    auto bytes = [](std::uint16_t a, std::uint16_t b) {
        return std::vector<std::uint8_t>{std::uint8_t(a), std::uint8_t(a >> 8), std::uint8_t(b), std::uint8_t(b >> 8),
                                         std::uint8_t(b), std::uint8_t(b >> 8), std::uint8_t(a), std::uint8_t(a >> 8)};
    };
    bitmaps.add(20, info, {bytes(red, key)});
    Surface* s = surfaces.createTextureSurface(20, 0);
    ASSERT_NE(s, nullptr);
    // Read before the surface is lost, to serve as the reference for the reload.
    const std::uint32_t created[2] = {texel(s, 0, 0), texel(s, 1, 0)};
    EXPECT_EQ(created[0], 0xFC00u); // opaque red in 1-5-5-5
    EXPECT_EQ(created[1] & 0x8000u, 0u);
    loseSurface(s);
    // Restoring brings back the memory but not the picture, so the reload has to write every texel
    // again, with the key applied as at creation.
    s->restore();
    ASSERT_EQ(surfaces.reloadTextureSurface(s, 20, 0), s);
    EXPECT_EQ(texel(s, 0, 0), created[0]);
    EXPECT_EQ(texel(s, 1, 0), created[1]);
    s->release();
}

TEST_F(TextureSurfaces, AlphaBitmapIsWrittenStraightIntoTheAlphaFormat)
{
    for (bool force : {false, true}) {
        S s;
        s.attach(dd, palette, &bitmaps, {});
        s.setForce4444Alpha(force);
        ASSERT_TRUE(s.searchFormats());
        bitmaps.add(30, makeInfo(1, 1, 3, false, true), {{0x00, 0x80, 0xF0, 0xFF}});
        Surface* t = s.createTextureSurface(30, 0);
        ASSERT_NE(t, nullptr);
        // The colour bits are all ones, so the texture is white and leaves the tint to the
        // vertices. Alpha 0x80 is kept whole in 32 bits and cut to its top four bits, 8, in
        // 4-4-4-4.
        EXPECT_EQ(texel(t, 1, 0), force ? 0x8FFFu : 0x80FFFFFFu);
        t->release();
    }
}

TEST_F(TextureSurfaces, DetailLeavesOutTopMipLevels)
{
    ASSERT_TRUE(surfaces.searchFormats());
    surfaces.setTextureDetail(3);
    TextureSourceInfo info = makeInfo(8, 8, 0, true, false, 8);
    std::vector<std::uint8_t> texels;
    // Each of the nine levels, 256 x 256 down to 1 x 1, is filled with its own number, so any
    // texel read back tells which level it came from.
    for (int k = 0; k <= 8; ++k) {
        const std::size_t n = std::size_t(256 >> k) * std::size_t(256 >> k);
        for (std::size_t i = 0; i < n; ++i)
            texels.insert(texels.end(), {std::uint8_t(k), 0});
    }
    bitmaps.add(40, info, {texels});
    Surface* s = surfaces.createTextureSurface(40, 0);
    ASSERT_NE(s, nullptr);
    SurfaceDesc d;
    s->getSurfaceDesc(&d);
    // Detail 3 skips two levels of this bitmap: 256 >> 2 = 64. Six smaller levels remain, and with
    // the top one the surface reports seven.
    EXPECT_EQ(d.width, 64u);
    EXPECT_EQ(d.mipMapCount, 7u);
    EXPECT_EQ(texel(s, 0, 0), 2u); // level 2 of the bitmap is the surface's top
    s->release();
}

TEST_F(TextureSurfaces, MipRuleTable)
{
    struct Case {
        int detail, log2w, log2h, mips, skip, kept;
    };
    // The mips column counts the levels below the top. With a positive detail, skip and kept add
    // up to it: 2 + 6 = 8 in the first row. A detail of 0 or less keeps the top level alone, so
    // both are 0. The 32 x 256 bitmap loses nothing, though a 256 x 256 one loses two, and a
    // bitmap with a single mip level loses no more than that one.
    const Case cases[] = {
        {3, 8, 8, 8, 2, 6}, {0, 8, 8, 8, 0, 0}, {2, 8, 8, 8, 1, 7}, {3, 5, 8, 5, 0, 5},
        {7, 8, 8, 1, 1, 0}, {-1, 8, 8, 8, 0, 0}, {3, 6, 6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        const TextureSourceInfo info = makeInfo(c.log2w, c.log2h, 0, true, false, c.mips);
        // Starting at -1, which no row expects, makes an output that is never written fail.
        int skip = -1, kept = -1;
        splitMipLevels(c.detail, info, skip, kept);
        EXPECT_EQ(skip, c.skip);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(TextureSurfaces, CompressedBitmapWithoutDxtDeviceConvertsAndReadsBack)
{
    const S table;
    failureInjection().rejectedFormats = {table.format(S::Dxt1), table.format(S::Dxt5)};
    ASSERT_TRUE(surfaces.searchFormats());
    TextureSourceInfo info = makeInfo(2, 2, 0, true, false);
    info.compressed = true;
    // One DXT1 block: the first colour is 0xF800, low byte first, the second 0x001F, and the zero
    // index bytes pick the first colour for all sixteen texels.
    bitmaps.add(50, info, {{0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}});
    Surface* s = surfaces.createTextureSurface(50, 0);
    ASSERT_NE(s, nullptr);
    // The last texel of the block, so a conversion that stops early is noticed.
    EXPECT_EQ(texel(s, 3, 3), 0xF800u);
    s->release();
    // Reading back goes through a texture in the compressed layout, which this device refuses.
    EXPECT_TRUE(surfaces.readBitmapFrame(50, 0).empty());
    // No new format search is needed for this to take effect, as the read-back does not rely on
    // the earlier choices.
    failureInjection().rejectedFormats.clear();
    const std::vector<std::uint8_t> frame = surfaces.readBitmapFrame(50, 0);
    ASSERT_EQ(frame.size(), 20u + 4 * 4 + 2 * 16);
    // The two-byte texels start after the 20-byte header and 16 single bytes; the first is the
    // block's red.
    EXPECT_EQ(frame[20 + 16] | frame[21 + 16] << 8, 0xF800);
    // Uncompressed bitmaps and in-memory ids go to the bitmap source.
    bitmaps.add(8001, info, {{1, 2, 3}});
    // This info is marked compressed as well, yet the id alone sends the request to the source,
    // and the three bytes come back as stored, with no header.
    EXPECT_EQ(surfaces.readBitmapFrame(8001, 0), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(TexelCopy, AlphaInto4444FillsPaddingOnlyForAWiderPitch)
{
    const std::uint8_t alpha[3] = {0x30, 0xC0, 0x00};
    // A target pitch of twice the source pitch is taken as padding-free: the padding is left alone.
    for (int sourcePitch : {3, 2}) {
        std::vector<std::uint8_t> target(6, 0x11);
        copyAlphaInto4444(alpha, target.data(), 2, sourcePitch, 6, 1);
        EXPECT_EQ(target[0] | target[1] << 8, 0x3FFF);
        EXPECT_EQ(target[2] | target[3] << 8, 0xCFFF);
        EXPECT_EQ(target[5], sourcePitch == 3 ? 0x11 : 0xFF);
    }
    std::vector<std::uint8_t> wide(8, 0);
    copyAlphaInto32(alpha, wide.data(), 2, 2, 8, 1);
    // In memory the alpha byte comes last in each 32-bit texel, after three white colour bytes.
    EXPECT_EQ(wide, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x30, 0xFF, 0xFF, 0xFF, 0xC0}));
}

} // namespace
