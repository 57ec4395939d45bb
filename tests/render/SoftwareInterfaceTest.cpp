// The software rasterizer driven through the common rasterizer pipeline: queued, clipped and
// projected primitives reach its tiles, and the read-back pixels match coverage and shading
// computed from the triangles.

#include "software/SoftwareFixture.h"

namespace {

using namespace softtest;

class SoftwareInterfaceTest : public SoftwareRasterizerTest {
protected:
    void SetUp() override
    {
        SoftwareRasterizerTest::SetUp();
        ASSERT_TRUE(raster.init(Width, Height, 16));
        raster.setFarClipDistance(1000.0f);
        raster.setMiddleClipDistance(1000.0f);
        raster.setNearClipDistance(1.0f);
    }
    // Screen x, depth, screen y (or camera x, depth, up), grey, texture coordinates.
    static RasterVertex corner(float x, float depth, float y, float grey = 130.0f, float u = 0.0f, float v = 0.0f)
    {
        RasterVertex r;
        r.x = x;
        r.depth = depth;
        r.y = y;
        r.red = r.green = r.blue = grey;
        r.alpha = 255.0f;
        r.u = u;
        r.v = v;
        return r;
    }
    // Counts the pixels equal to the colour; every one must lie where the triangle covers.
    void expectOnly(const Point (&t)[3], std::uint16_t colour)
    {
        checkPixels(t, [&](int, int, bool inside) { return inside ? colour : shaded(0, 0); });
    }
};

TEST_F(SoftwareInterfaceTest, QueuedTrianglesDrawInEitherWindingAndFlushEmptiesTheBuckets)
{
    const Point t[3] = {{5.3f, 4.2f}, {50.6f, 9.9f}, {8.1f, 40.4f}};
    Material flat; // no bitmap: drawn in the colour index
    for (const bool clockwise : {true, false}) {
        SCOPED_TRACE(clockwise);
        raster.setMaterial(flat);
        EXPECT_EQ(raster.opaqueBucketsInUse(), 1);
        const RasterVertex a = corner(t[0].x, 10, t[0].y), b = corner(t[1].x, 10, t[1].y), c = corner(t[2].x, 10, t[2].y);
        EXPECT_EQ(clockwise ? raster.queueTriangle(a, b, c, Rasterizer::DrawToFarClip)
                            : raster.queueTriangle(a, c, b, Rasterizer::DrawToFarClip),
                  0);
        EXPECT_EQ(raster.polygonCount(), 1);
        raster.flush(15);
        EXPECT_EQ(raster.opaqueBucketsInUse(), 0);
        EXPECT_EQ(raster.currentBucket(), nullptr);
        expectOnly(t, shaded(7, 32));
    }
}

TEST_F(SoftwareInterfaceTest, ClippedPolygonsAreFannedAndCameraSpacePolygonsProjected)
{
    Material flat;
    flat.flags = SoftwareRasterizer::MaterialUntextured;
    // Screen space, across the left edge: the base class clips and emits a screen polygon.
    {
        const Point t[3] = {{-20.0f, 5.2f}, {50.3f, 10.6f}, {10.4f, 44.1f}};
        raster.setMaterial(flat);
        const RasterVertex a = corner(t[0].x, 10, t[0].y), b = corner(t[1].x, 10, t[1].y), c = corner(t[2].x, 10, t[2].y);
        const int code = raster.queueTriangle(a, b, c, Rasterizer::DrawToFarClip);
        ASSERT_EQ(code, Rasterizer::OutLeft);
        EXPECT_TRUE(raster.clipPolygon(a, b, c, code));
        EXPECT_GE(raster.polygonCount(), 2); // the clipped quadrilateral as a fan
        raster.flush(15);
        expectOnly(t, shaded(7, 32));
    }
    // Camera space, across the right edge: emitted unprojected and projected by the back end.
    {
        view.focalX = 32;
        view.focalY = 32;
        view.centreX = 32;
        view.centreY = 24;
        const RasterVertex a = corner(-0.7f, 2.0f, 0.6f), b = corner(2.5f, 2.0f, 0.4f), c = corner(-0.2f, 2.0f, -0.55f);
        const Point t[3] = {{32 - 0.35f * 32, 24 - 0.3f * 32}, {32 + 1.25f * 32, 24 - 0.2f * 32},
                            {32 - 0.1f * 32, 24 + 0.275f * 32}};
        raster.setMaterial(flat);
        const int code = raster.drawTriangleCamera(a, b, c, Rasterizer::DrawToFarClip);
        ASSERT_EQ(code, Rasterizer::OutRight);
        EXPECT_TRUE(raster.clipTriangle(a, b, c, code));
        raster.flush(15);
        expectOnly(t, shaded(7, 32));
    }
}

TEST_F(SoftwareInterfaceTest, QueuedLinesLeaveTheTexturedMaterialToTheTrianglesAfterThem)
{
    source.add(40, 1, 1, std::vector<std::uint8_t>(4, 40), true);
    Material textured;
    textured.bitmapId = 40;
    raster.setMaterial(textured);
    EXPECT_EQ(raster.queueLine(Vector3(2.0f, 5.0f, 10.0f), Vector3(30.0f, 5.0f, 10.0f), 0xFF828282), 0);
    const Point t[3] = {{3.3f, 20.2f}, {60.6f, 24.9f}, {8.1f, 46.4f}};
    EXPECT_EQ(raster.queueTriangle(corner(t[0].x, 10, t[0].y), corner(t[1].x, 10, t[1].y), corner(t[2].x, 10, t[2].y),
                                   Rasterizer::DrawToFarClip),
              0);
    raster.flush(15);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(pixel(x, y), y == 9 && x >= 2 && x <= 29 ? shaded(7, 32) : shaded(0, 0)) << x << "," << y;
    checkPixels(t, [&](int, int y, bool inside) -> std::optional<std::uint16_t> {
        if (y < 20)
            return std::nullopt;
        return inside ? shaded(40, 32) : shaded(0, 0);
    });
}

} // namespace
