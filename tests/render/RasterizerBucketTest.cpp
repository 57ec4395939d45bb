/*
 * Checks how the rasterizer files primitives into material buckets and in which order a flush
 * draws them. Selecting a material finds or opens a bucket, queued primitives go to the current
 * bucket, and flush draws the lists its bits name and then empties them. RecordingRasterizer
 * stands in for a back end: it keeps emitted primitives, lines, draws and applied states, and the
 * tests compare their ids. A flush also drops the selection, so a material must be selected again
 * before more is queued.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingRasterizer.h"
#include "render/FrameCounters.h"
#include "render/Material.h"

using testsupport::DrawCall;
using testsupport::RecordingRasterizer;

namespace rasterizerbuckettest {

// The arguments follow the order x, depth, y, so the middle number is not a screen coordinate.
RasterVertex vertex(float x, float depth, float y)
{
    RasterVertex v;
    v.x = x;
    v.depth = depth;
    v.y = y;
    v.alpha = 255.0f;
    return v;
}

// Alpha decides the path: the default 255 goes to an opaque bucket, a lower value to a translucent
// one.
Material material(int bitmapId, int frame = 0, std::uint32_t flags = 0, int alpha = 255)
{
    Material m;
    m.bitmapId = static_cast<std::uint16_t>(bitmapId);
    m.frame = static_cast<std::uint8_t>(frame);
    m.flags = flags;
    m.alpha = static_cast<std::uint8_t>(alpha);
    return m;
}

// The size codes are powers of two, so 6 and 5 describe a bitmap of 64 x 32 texels.
BitmapInfo info(int layout = 0, bool texels16 = false, std::uint16_t key = 0, bool noKey = false)
{
    BitmapInfo i;
    i.valid = 1;
    i.texelLayout = static_cast<std::uint8_t>(layout);
    i.texels16 = texels16 ? 1 : 0;
    i.colourKey = key;
    i.noColourKey = noKey ? 1 : 0;
    i.log2Width = 6;
    i.log2Height = 5;
    return i;
}

class RasterizerBucketTest : public ::testing::Test {
protected:
    // Sets up whatever rasterizer raster_ holds, so a test that swaps in another one can call it
    // again. The rasterizer is given the addresses of view_ and bitmaps_; both are declared before
    // raster_ and therefore outlive it. A far clip of 1000 leads to a bin scale of 31 / 1000 after
    // the first flush.
    void SetUp() override
    {
        view_.farClip = 1000.0f;
        raster_->setView(&view_);
        raster_->setNearClipDistance(1.0f);
        raster_->setMiddleClipDistance(1000.0f);
        raster_->setFarClipDistance(1000.0f);
        // Only these ids have bitmap info at the start; a test using another id has to register it
        // or expect the fallback to bitmap 0.
        for (int id : {1, 2, 3, 7})
            bitmaps_.set(id, info());
        raster_->setBitmapSource(&bitmaps_);
    }

    // Selects the material and draws one wholly visible triangle at the depth.
    void draw(Material m, float depth = 100.0f, bool overbright = false)
    {
        // The material is taken by value because setMaterial may rewrite its argument.
        raster_->setMaterial(m);
        drawTriangle(depth, overbright);
    }
    void drawTriangle(float depth = 100.0f, bool overbright = false)
    {
        RasterVertex a = vertex(10, depth, 10);
        // One marked vertex is enough to put the triangle on the overbright list as well.
        a.overbright = overbright ? 1 : 0;
        ASSERT_EQ(raster_->queueTriangle(a, vertex(100, depth, 10), vertex(10, depth, 100), 0), 0);
    }
    // Valid only after something has been emitted, as the vector must not be empty.
    int lastId() const { return raster_->emitted.back().id; }

    std::vector<std::pair<std::string, int>> drawn() const
    {
        std::vector<std::pair<std::string, int>> out;
        for (const DrawCall& d : raster_->draws) {
            // The end marker is recorded even when no overbright primitive exists, so it is left
            // out of the order comparisons.
            if (d.list != "overbright-end")
                out.emplace_back(d.list, d.id);
        }
        return out;
    }

    RasterView view_;
    testsupport::FakeBitmapSource bitmaps_;
    std::unique_ptr<RecordingRasterizer> raster_ = std::make_unique<RecordingRasterizer>();
};

TEST_F(RasterizerBucketTest, OpaqueMaterialsShareABucketPerBitmapAndFrame)
{
    draw(material(1, 0, 0x40 | 0x20));
    const MaterialBucket* first = raster_->currentBucket();
    draw(material(1, 0, 0x80));
    EXPECT_EQ(raster_->currentBucket(), first);
    EXPECT_EQ(raster_->opaqueBucketsInUse(), 1);
    // The first selection's flags stay, but for 0x40, which follows the last one.
    EXPECT_EQ(first->flags & (MaterialBucket::Flag40Copy | MaterialBucket::SharpFilter), MaterialBucket::Flag40Copy);
    EXPECT_EQ(first->flags & MaterialBucket::Flag20Copy, 0u);

    // Another frame or another bitmap opens its own bucket, giving three. Going back to bitmap 1,
    // frame 0 finds the first one again through its key, not just because it was selected last.
    draw(material(1, 1));
    draw(material(2, 0));
    draw(material(1, 0));
    EXPECT_EQ(raster_->opaqueBucketsInUse(), 3);
    EXPECT_EQ(raster_->currentBucket(), first);
    EXPECT_TRUE(raster_->materialState() & Rasterizer::StateTextured);
}

TEST_F(RasterizerBucketTest, TranslucentBucketsShareByBitmapFrameAndBlendKind)
{
    draw(material(1, 0, 0, 200));
    const MaterialBucket* shared = raster_->currentBucket();
    // Alpha is not part of the bucket's key; it travels with each emitted primitive, so 200 and
    // 100 can share one bucket.
    draw(material(1, 0, 0, 100));
    EXPECT_EQ(raster_->currentBucket(), shared);
    EXPECT_EQ(raster_->translucentBucketsInUse(), 1);
    ASSERT_EQ(raster_->emitted.size(), 2u);
    EXPECT_FLOAT_EQ(raster_->emitted[0].alpha, 200);
    EXPECT_FLOAT_EQ(raster_->emitted[1].alpha, 100);

    // Additive blending needs different device state, so it gets a separate bucket even with the
    // same bitmap, frame and alpha.
    draw(material(1, 0, 0x800, 100));
    EXPECT_NE(raster_->currentBucket(), shared);
    EXPECT_TRUE(raster_->currentBucket()->flags & MaterialBucket::Additive);
    EXPECT_EQ(raster_->translucentBucketsInUse(), 2);
    draw(material(1, 0, 0, 100));
    EXPECT_EQ(raster_->currentBucket(), shared);
    EXPECT_EQ(raster_->opaqueBucketsInUse(), 0);
}

TEST_F(RasterizerBucketTest, NewBucketsTakeFormatAndColourKeyFromTheBitmap)
{
    // Key 0xF81F: r 31, g 0, b 31; 0x07E0: g 63.
    const struct {
        const char* name;
        BitmapInfo info;
        std::uint32_t materialFlags;
        std::uint32_t flags; // colour-key, 16-bit and texel-format bits
        // The expected key depends on the texel size. With 16-bit texels channels are widened to
        // the full range, 31 to 255. With 8-bit texels they are only shifted up and 8 is added:
        // red 31 * 524288, green 63 * 1024, blue 31 * 8.
        std::uint32_t key;
    } cases[] = {
        {"16-bit 5-6-5", info(0, true, 0xF81F), 0, 0x10 | 0x20, 0xFF00FF},
        {"16-bit 1-5-5-5", info(1, true, 0x07E0), 0, 0x10 | 0x20 | 0x4, 0x00FF00},
        {"8-bit", info(0, false, 0xF81F), 0, 0x10, 31u * 524288 + 31 * 8 + 8},
        {"8-bit green", info(3, false, 0x07E0), 0, 0x10 | 0xC, 63u * 1024 + 8},
        {"material without key", info(0, true, 0xF81F), Material::NoColourKey, 0x20, 0xFF00FF},
        {"bitmap without key", info(0, true, 0xF81F, true), 0, 0x20, 0xFF00FF},
    };
    int id = 100;
    for (const auto& c : cases) {
        // A new id for each case forces a new bucket. A repeated id would return the earlier
        // bucket with the flags it was opened with.
        bitmaps_.set(++id, c.info);
        Material m = material(id, 2, c.materialFlags);
        raster_->setMaterial(m);
        const MaterialBucket* bucket = raster_->currentBucket();
        ASSERT_NE(bucket, nullptr) << c.name;
        // The mask covers the key bit 0x10, the 16-bit bit 0x20 and the texel format in 0xC, where
        // layout 1 appears as 0x4 and layout 3 as 0xC. The two cases without a key lose only 0x10;
        // the key value is still computed.
        EXPECT_EQ(bucket->flags & 0x3C, c.flags) << c.name;
        EXPECT_EQ(bucket->colourKey, c.key) << c.name;
        EXPECT_EQ(bucket->widthCode, 6) << c.name;
        EXPECT_EQ(bucket->heightCode, 5) << c.name;
        EXPECT_EQ(bucket->frame, 2) << c.name;
    }

    // Untextured: no key and no texel format, whatever the material says.
    Material untextured = material(Material::Untextured, 0, 0xC);
    raster_->setMaterial(untextured);
    EXPECT_EQ(raster_->currentBucket()->flags & 0x1C, 0u);
    EXPECT_FALSE(raster_->materialState() & Rasterizer::StateTextured);
}

TEST_F(RasterizerBucketTest, ABitmapWithoutInfoDrawsAsBitmapZero)
{
    bitmaps_.set(0, info());
    Material m = material(4321, 3);
    // No info is registered for 4321, so setMaterial rewrites the caller's material to bitmap 0,
    // frame 0. Bitmap 0 must have info itself, which is why it is registered first.
    raster_->setMaterial(m);
    EXPECT_EQ(m.bitmapId, 0);
    EXPECT_EQ(m.frame, 0);
    EXPECT_EQ(raster_->currentBucket()->bitmapId, 0);
    Material zero = material(0, 0);
    const MaterialBucket* bucket = raster_->currentBucket();
    // Asking for bitmap 0 directly finds the bucket the fallback opened.
    raster_->setMaterial(zero);
    EXPECT_EQ(raster_->currentBucket(), bucket);
}

TEST_F(RasterizerBucketTest, TwoDimensionalBucketsAreOnePerSelectionUpToAHundred)
{
    // The same material each time still opens a new bucket, since 2D drawing keeps the order of
    // selection instead of grouping by bitmap.
    for (int i = 0; i < Rasterizer::Bucket2DCount; ++i)
        raster_->setMaterial2D(material(1, 0, 0x4));
    const MaterialBucket* hundredth = raster_->currentBucket();
    EXPECT_EQ(raster_->buckets2DInUse(), 100);
    EXPECT_EQ(hundredth->texelFormat(), 1);
    // With all hundred in use the selection stays on the last bucket, although another bitmap was
    // asked for.
    raster_->setMaterial2D(material(2));
    EXPECT_EQ(raster_->currentBucket(), hundredth);
    EXPECT_EQ(raster_->materialState(), Rasterizer::StateColour | Rasterizer::State2D);
}

TEST_F(RasterizerBucketTest, FlushDrawsOpaqueLinesTranslucentBackToFront2DThenOverbright)
{
    draw(material(1, 0, Material::NoColourKey), 100, true);
    const int opaqueA = lastId();
    draw(material(2), 100);
    const int opaqueB = lastId();
    // The missing key flag does not separate this from the first draw: both use bitmap 1, frame 0
    // and share a bucket. They are therefore drawn together, ahead of bitmap 2, which was queued
    // between them.
    draw(material(1), 200);
    const int opaqueA2 = lastId();
    raster_->queueLine(Vector3(1, 10, 1), Vector3(50, 10, 50), 0xFFFFFFFF);
    const int line = raster_->lines.back().id;
    draw(material(3, 0, 0, 128), 10); // nearest
    const int near = lastId();
    draw(material(3, 0, 0, 128), 900); // farthest
    const int far = lastId();
    draw(material(7, 0, Material::Blended), 500);
    const int middle = lastId();
    raster_->setMaterial2D(material(2));
    // Depth 5 is nearer than everything else, yet 2D primitives come after the translucent ones
    // and in order of selection, bitmap 2 before bitmap 1.
    drawTriangle(5);
    const int flat1 = lastId();
    raster_->setMaterial2D(material(1));
    drawTriangle(5);
    const int flat2 = lastId();

    EXPECT_EQ(raster_->flush(15), 0);
    // The first frame has bin scale 0: every translucent record shares bin 0, still back to front.
    const std::vector<std::pair<std::string, int>> expected = {
        {"opaque", opaqueA},     {"opaque", opaqueA2},    {"opaque", opaqueB},
        {"lines", line},         {"translucent", far},    {"translucent", middle},
        {"translucent", near},   {"2d", flat1},           {"2d", flat2},
        {"overbright", opaqueA},
    };
    EXPECT_EQ(drawn(), expected);
    // Translucent primitives must not hide what is drawn after them, so depth writing is off for
    // that list alone and is on again when flush returns.
    for (const DrawCall& d : raster_->draws)
        EXPECT_EQ(d.depthWrite, d.list != "translucent") << d.list;
    EXPECT_TRUE(raster_->depthWrite());
    EXPECT_EQ(raster_->currentBucket(), nullptr);
    EXPECT_EQ(raster_->opaqueBucketsInUse(), 0);
    EXPECT_EQ(raster_->translucentRecordsInUse(), 0);
    // The scale for the next frame comes from the far clip distance, so only later frames spread
    // their records over bins.
    EXPECT_FLOAT_EQ(raster_->binScale(), 31.0f / 1000.0f);

    // flush(0) draws no list but still runs the overbright flush.
    raster_->draws.clear();
    raster_->flush(0);
    ASSERT_EQ(raster_->draws.size(), 1u);
    EXPECT_EQ(raster_->draws[0].list, "overbright-end");
}

TEST_F(RasterizerBucketTest, DepthBinsSortFarBinsFirstAndEqualKeysLatestFirst)
{
    raster_->flush(2); // sets the bin scale to 31 / 1000
    raster_->draws.clear();
    std::vector<int> ids;
    // Depth times 31 / 1000 picks the bin: 10 falls in bin 0, 490 and 500 in bin 15 and 900 in bin
    // 27. Bin 15 is still sorted by depth, so 490 comes after both records at 500, and of those
    // two the later one comes first.
    for (float depth : {10.0f, 500.0f, 900.0f, 500.0f, 490.0f}) {
        draw(material(3, 0, 0, 100), depth);
        ids.push_back(lastId());
    }
    raster_->flush(2);
    const std::vector<std::pair<std::string, int>> expected = {
        {"translucent", ids[2]}, {"translucent", ids[3]}, {"translucent", ids[1]},
        {"translucent", ids[4]}, {"translucent", ids[0]},
    };
    EXPECT_EQ(drawn(), expected);
}

// A back end that tells where its records lie: the recorded primitives' screen positions.
class PositionedRasterizer : public RecordingRasterizer {
public:
    bool screenPosition(const void* vertices, int index, float& x, float& y) const override
    {
        // The cast relies on the recording back end handing out its own EmittedPrimitive records
        // as vertex data; another record type would be misread here.
        const RasterVertex& v = static_cast<const testsupport::EmittedPrimitive*>(vertices)->vertices[std::size_t(index)];
        x = v.x;
        y = v.y;
        return true;
    }
};

TEST_F(RasterizerBucketTest, TranslucentRecordsOfABucketGoTogetherUnlessOneBetweenMayShareAPixel)
{
    raster_ = std::make_unique<PositionedRasterizer>();
    // The new rasterizer has no view, clip distances or bitmap source yet, so the fixture's setup
    // is run again for it.
    SetUp();
    const auto at = [this](int bitmap, float x, float y, float depth) {
        Material m = material(bitmap, 0, 0, 128);
        raster_->setMaterial(m);
        // Each triangle spans 20 pixels from its corner. So a covers x 10 to 30 and e starts at
        // 15, 12, which overlaps; b starts at x 400 and c at 410, which overlap too.
        EXPECT_EQ(raster_->queueTriangle(vertex(x, depth, y), vertex(x + 20, depth, y), vertex(x, depth, y + 20), 0), 0);
        return lastId();
    };
    // Back to front: a, b, c, d, e. c shares pixels with b, so it stays after it and opens a new
    // group of bitmap 3, which d joins; e shares pixels only with a, so it joins b.
    const int a = at(3, 10, 10, 900);
    const int b = at(7, 400, 10, 800);
    const int c = at(3, 410, 15, 700);
    const int d = at(3, 200, 300, 600);
    const int e = at(7, 15, 12, 500);
    // Drops whatever was applied before the flush, so that the list shows its state changes alone.
    raster_->appliedStates.clear();
    raster_->flush(2);
    const std::vector<std::pair<std::string, int>> expected = {
        {"translucent", a}, {"translucent", b}, {"translucent", e}, {"translucent", c}, {"translucent", d},
    };
    EXPECT_EQ(drawn(), expected);
    // The state once per run of a bucket.
    const std::vector<std::pair<int, int>> applied = {{3, 0}, {7, 0}, {3, 0}};
    // Strict back-to-front order would switch four times: 3, 7, 3, 7. Moving e next to b saves one
    // switch.
    EXPECT_EQ(raster_->appliedStates, applied);
}

TEST_F(RasterizerBucketTest, OpaqueOverflowDrawsTheTableAndSelectsTheMaterialAfresh)
{
    // Ids start at 11, which leaves smaller ones free for the overflow step below.
    for (int id = 1; id <= Rasterizer::OpaqueBucketCount; ++id) {
        bitmaps_.set(id + 10, info());
        draw(material(id + 10));
    }
    ASSERT_EQ(raster_->opaqueBucketsInUse(), Rasterizer::OpaqueBucketCount);
    const MaterialBucket* before = raster_->currentBucket();

    // A greater key at a full table leaves the selection as it was.
    bitmaps_.set(5000, info());
    Material greater = material(5000);
    // The table is full and 5000 is greater than every key in it, so no bucket is opened and
    // nothing is drawn. A caller that goes on queuing would file into the earlier bucket.
    raster_->setMaterial(greater);
    EXPECT_EQ(raster_->currentBucket(), before);
    EXPECT_TRUE(raster_->draws.empty());

    // A smaller bitmap id ending on an empty lower link draws every opaque bucket at once, then
    // the material gets a bucket of its own.
    const std::uint32_t overflows = frameCounters.bucketOverflows;
    draw(material(1));
    EXPECT_EQ(frameCounters.bucketOverflows, overflows + 1);
    // One draw for each bucket, as each holds a single triangle, plus the marker of the overbright
    // flush.
    ASSERT_EQ(raster_->draws.size(), Rasterizer::OpaqueBucketCount + 1u);
    EXPECT_EQ(raster_->draws.back().list, "overbright-end");
    EXPECT_EQ(raster_->opaqueBucketsInUse(), 1);
    EXPECT_EQ(raster_->currentBucket()->bitmapId, 1);
    // The triangle queued after the overflow must point to the new bucket, not to one that was
    // just emptied.
    EXPECT_EQ(raster_->emitted.back().bucket, raster_->currentBucket());

    raster_->draws.clear();
    raster_->flush(1);
    // Only the new triangle is drawn; those drawn by the overflow are not drawn a second time.
    EXPECT_EQ(drawn(), (std::vector<std::pair<std::string, int>>{{"opaque", lastId()}}));
}

TEST_F(RasterizerBucketTest, FillModesSelectTheUntexturedBucket)
{
    draw(material(1));
    // setFillMode returns the previous mode, so the three calls give 0, 1 and 2. Without a colour
    // the fill is opaque black.
    EXPECT_EQ(raster_->setFillMode(1), 0);
    EXPECT_EQ(raster_->fillColour(), 0xFF000000u);
    const MaterialBucket* flat = raster_->currentBucket();
    EXPECT_EQ(flat->bitmapId, Material::Untextured);
    Material textured = material(2);
    // While a fill mode is on, selecting a textured material still leads to the untextured bucket.
    raster_->setMaterial(textured);
    EXPECT_EQ(raster_->currentBucket()->bitmapId, Material::Untextured);
    const std::uint32_t red = 0xFFFF0000;
    EXPECT_EQ(raster_->setFillMode(2, &red), 1);
    EXPECT_EQ(raster_->fillColour(), red);
    EXPECT_EQ(raster_->setFillMode(0), 2);
    // The material is selected again once the mode is back to 0, and only then is its own bitmap
    // checked.
    raster_->setMaterial(textured);
    EXPECT_EQ(raster_->currentBucket()->bitmapId, 2);
}

TEST_F(RasterizerBucketTest, PrimitivesWithoutASelectedBucketAreNotFiled)
{
    // The flush leaves no current bucket, so the triangle that follows has nowhere to go and is
    // dropped before it is emitted.
    raster_->flush(15);
    raster_->queueTriangle(vertex(10, 100, 10), vertex(100, 100, 10), vertex(10, 100, 100), 0);
    EXPECT_TRUE(raster_->emitted.empty());
}

} // namespace rasterizerbuckettest
