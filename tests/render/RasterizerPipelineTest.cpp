/*
 * Feeds triangles and lines in screen, camera and world space to the rasterizer front end, and
 * checks the outcodes it returns and the primitives that reach a recording back end. The fixture
 * sets up the view, the clip distances and a default material. A draw or queue call returns 0 when
 * the triangle was drawn or dropped whole; other codes name the limits it crosses and are what the
 * clip calls take to cut it. The recorded lists grow until a test clears them, so an index or size
 * check depends on the steps before it.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "RecordingRasterizer.h"
#include "render/Material.h"

using testsupport::RecordingRasterizer;

namespace rasterizerpipelinetest {

constexpr float focal = 100.0f;

// A 640 x 480 view with focal length 100, looking along +depth from the origin.
RasterView makeView()
{
    RasterView view;
    view.focalX = view.focalY = focal;
    view.centreX = 320.0f;
    view.centreY = 240.0f;
    // Components go in as x, depth, y, the order the pipeline uses for a Vector3. The distance is
    // 0 because the side planes pass through the eye, and the normals point into the view.
    auto plane = [](float x, float depth, float y) {
        Vector3 normal(x, depth, y);
        normal.normalize();
        return Plane(normal, 0.0f);
    };
    // Inside means 100 / 320 * x + depth >= 0, so the limit is x = -3.2 * depth, which projects to
    // 100 * -3.2 + 320 = 0, the left screen edge.
    view.planes[RasterView::Left] = plane(focal / 320.0f, 1.0f, 0.0f);
    view.planes[RasterView::Right] = plane(-focal / 320.0f, 1.0f, 0.0f);
    // Camera y grows upwards and screen y downwards, so the top plane has the negative y: its
    // limit y = 2.4 * depth projects to 240 - 240 = 0.
    view.planes[RasterView::Top] = plane(0.0f, 1.0f, -focal / 240.0f);
    view.planes[RasterView::Bottom] = plane(0.0f, 1.0f, focal / 240.0f);
    view.farClip = 5000.0f;
    return view;
}

// Depth comes second, as in a Vector3 point. Whether the numbers are screen, camera or world
// coordinates depends on the method that receives the vertex.
RasterVertex vertex(float x, float depth, float y, float alpha = 255.0f)
{
    RasterVertex v;
    v.x = x;
    v.depth = depth;
    v.y = y;
    v.red = 10.0f;
    v.green = 20.0f;
    v.blue = 30.0f;
    v.alpha = alpha;
    return v;
}

class RasterizerPipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        raster_->setView(&view_);
        // The cases rely on the gaps between these distances: a depth of 3600 is past the middle
        // one but short of the far one, and so shows which of the two was applied.
        raster_->setNearClipDistance(10.0f);
        raster_->setMiddleClipDistance(3500.0f);
        raster_->setFarClipDistance(5000.0f);
        // The recording back end links opaque primitives into the current bucket, so a material
        // must be selected before the first draw.
        select(Material{});
    }

    void select(Material material) { raster_->setMaterial(material); }

    Material blended()
    {
        Material material;
        material.flags = Material::Blended;
        return material;
    }

    // The rasterizer is given the address of this view. Declared first, the view is destroyed
    // after the rasterizer, and a test can change it without calling setView again.
    RasterView view_ = makeView();
    std::unique_ptr<RecordingRasterizer> raster_ = std::make_unique<RecordingRasterizer>();
};

// A code of 0 with drawn false is a triangle rejected whole, so the code alone does not tell
// whether anything was drawn.
struct OutcodeCase {
    const char* name;
    RasterVertex a, b, c;
    // With 0 the depth limit is the middle distance, and 3600 to 4000 is rejected. With 0x20 it is
    // the far distance and the same depths are drawn. With 0x40 a triangle from 3000 to 4000
    // reports the far bit.
    int drawFlags;
    int code;
    bool drawn;
};

TEST_F(RasterizerPipelineTest, ScreenTrianglesAreClassifiedAgainstEdgesAndLimits)
{
    // The code joins the limits that some vertex fails: 1 left, 2 right, 4 top, 8 bottom, 16 near,
    // 32 far. One vertex at x = -5 and another at y = 481 give 1 | 8 = 9. When the three vertices
    // fail the same limit, as with x = -5, -1 and -300, the result is 0 and nothing is emitted.
    const OutcodeCase cases[] = {
        {"inside", vertex(10, 100, 10), vertex(600, 100, 10), vertex(300, 100, 400), 0, 0, true},
        {"one left", vertex(-5, 100, 10), vertex(600, 100, 10), vertex(300, 100, 400), 0, 1, false},
        {"all left", vertex(-5, 100, 10), vertex(-1, 100, 10), vertex(-300, 100, 400), 0, 0, false},
        {"one right", vertex(10, 100, 10), vertex(641, 100, 10), vertex(300, 100, 400), 0, 2, false},
        {"one above", vertex(10, 100, -1), vertex(600, 100, 10), vertex(300, 100, 400), 0, 4, false},
        {"one below", vertex(10, 100, 10), vertex(600, 100, 10), vertex(300, 100, 481), 0, 8, false},
        {"left and below", vertex(-5, 100, 10), vertex(600, 100, 10), vertex(300, 100, 481), 0, 9, false},
        {"one nearer", vertex(10, 5, 10), vertex(600, 100, 10), vertex(300, 100, 400), 0, 16, false},
        {"all nearer", vertex(10, 5, 10), vertex(600, 9, 10), vertex(300, 1, 400), 0, 0, false},
        {"beyond middle", vertex(10, 3600, 10), vertex(600, 3600, 10), vertex(300, 4000, 400), 0, 0, false},
        {"beyond middle, to far", vertex(10, 3600, 10), vertex(600, 3600, 10), vertex(300, 4000, 400), 0x20, 0, true},
        {"beyond far", vertex(10, 5100, 10), vertex(600, 5200, 10), vertex(300, 6000, 400), 0x20, 0, false},
        {"straddles middle", vertex(10, 3000, 10), vertex(600, 3000, 10), vertex(300, 4000, 400), 0x40, 32, false},
        // Behind the eye the edge tests are mirrored and the vertex is nearer than the near limit.
        {"behind, up left", vertex(-10, -50, -10), vertex(600, 100, 10), vertex(300, 100, 400), 0, 2 | 8 | 16, false},
        {"behind, down right", vertex(700, -50, 500), vertex(600, 100, 10), vertex(300, 100, 400), 0, 1 | 4 | 16, false},
    };
    for (const OutcodeCase& c : cases) {
        raster_->emitted.clear();
        EXPECT_EQ(raster_->queueTriangle(c.a, c.b, c.c, c.drawFlags), c.code) << c.name;
        EXPECT_EQ(raster_->emitted.size(), c.drawn ? 1u : 0u) << c.name;
    }
}

// A back end with a guard band classifies again against its wider edges.
class GuardBandRasterizer : public RecordingRasterizer {
public:
    // Widens the 640 x 480 screen by 100 pixels on each side. Unlike queueTriangle, this tells a
    // triangle wholly outside one limit, -1, from one wholly inside, 0.
    int classifyInGuardBand(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
    {
        const RasterVertex* vertices[3] = {&a, &b, &c};
        return classify(vertices, 3, -100.0f, -100.0f, 740.0f, 580.0f, farLimit(0));
    }
};

TEST_F(RasterizerPipelineTest, BackEndsCanClassifyAgainstAGuardBand)
{
    GuardBandRasterizer raster;
    // The far distance is left unset, since with draw flags 0 the middle distance is the depth
    // limit.
    raster.setNearClipDistance(10.0f);
    raster.setMiddleClipDistance(3500.0f);
    const RasterVertex b = vertex(600, 100, 10);
    const RasterVertex c = vertex(300, 100, 400);
    // A vertex at (-5, -5) is off the screen but within the band, so the same triangle gives two
    // bits here and 0 in the next check.
    EXPECT_EQ(raster.queueTriangle(vertex(-5, 100, -5), b, c, 0), Rasterizer::OutLeft | Rasterizer::OutTop);
    EXPECT_EQ(raster.classifyInGuardBand(vertex(-5, 100, -5), b, c), 0);
    EXPECT_EQ(raster.classifyInGuardBand(vertex(-105, 100, 590), b, c), Rasterizer::OutLeft | Rasterizer::OutBottom);
    EXPECT_EQ(raster.classifyInGuardBand(vertex(-5, 100, 5), b, vertex(0, 4000, 0)), Rasterizer::OutFar);
    EXPECT_EQ(raster.classifyInGuardBand(vertex(-105, 100, 5), vertex(-200, 100, 5), vertex(-300, 100, 9)), -1);
}

TEST_F(RasterizerPipelineTest, CameraVerticesAreProjectedOnCopies)
{
    // This depth equals the near distance, and the code 0 below shows that a vertex on the limit
    // counts as inside.
    const RasterVertex a = vertex(0, 10, 0);
    const RasterVertex b = vertex(50, 100, 20);
    const RasterVertex c = vertex(-30, 200, -40);
    ASSERT_EQ(raster_->drawTriangleCamera(a, b, c, 0), 0);
    ASSERT_EQ(raster_->emitted.size(), 1u);
    const auto& out = raster_->emitted[0].vertices;
    // Here 50 at depth 100 lands at 370, and a y of 20 lands at 220, above the centre row of 240.
    EXPECT_FLOAT_EQ(out[1].x, focal * 50 / 100 + 320);
    EXPECT_FLOAT_EQ(out[1].y, 240 - focal * 20 / 100);
    EXPECT_FLOAT_EQ(out[1].depth, 100);
    EXPECT_FLOAT_EQ(out[2].x, focal * -30 / 200 + 320);
    EXPECT_FLOAT_EQ(out[2].y, 240 - focal * -40 / 200);
    EXPECT_FLOAT_EQ(out[0].red, 10);
    EXPECT_FLOAT_EQ(b.x, 50); // the caller's vertex is kept

    // A depth of exactly 0 projects as 0.0625 and stays 0 in the emitted vertex.
    raster_->setNearClipDistance(0.0f);
    raster_->emitted.clear();
    // The offset is 100 * 0.01 / 0.0625 = 16, so the vertex lands at (336, 224). That is on the
    // screen, which the code 0 needs.
    ASSERT_EQ(raster_->drawTriangleCamera(vertex(0.01f, 0, 0.01f), b, c, 0), 0);
    const RasterVertex& zero = raster_->emitted.at(0).vertices[0];
    EXPECT_FLOAT_EQ(zero.x, focal * 0.01f / 0.0625f + 320);
    EXPECT_FLOAT_EQ(zero.y, 240 - focal * 0.01f / 0.0625f);
    EXPECT_FLOAT_EQ(zero.depth, 0);
}

TEST_F(RasterizerPipelineTest, WorldVerticesGoThroughTheViewTransform)
{
    view_.worldToCamera.makeTranslation(Vector3(0, -1000, 0)); // the eye 1000 units along +depth
    const RasterVertex a = vertex(0, 1100, 0);
    const RasterVertex b = vertex(50, 1100, 20);
    const RasterVertex c = vertex(-30, 1200, -40);
    ASSERT_EQ(raster_->drawTriangleWorld(a, b, c, 0), 0);
    const auto& out = raster_->emitted.at(0).vertices;
    EXPECT_FLOAT_EQ(out[1].depth, 100);
    EXPECT_FLOAT_EQ(out[1].x, focal * 50 / 100 + 320);
    EXPECT_FLOAT_EQ(out[2].y, 240 - focal * -40 / 200);

    // A crossing triangle goes to the clipper with the code it got.
    const RasterVertex far = vertex(0, 1000 + 20000, 0);
    // After the translation the third vertex is 20000 from the eye, past both the middle and the
    // far distance. The clipper then cuts at the far one, 5000.
    const int code = raster_->drawTriangleWorld(a, b, far, 0);
    ASSERT_EQ(code, Rasterizer::OutFar);
    raster_->drawTriangleWorldClipped(a, b, far, code);
    // The first triangle is still in the list. The crossing one was not emitted by
    // drawTriangleWorld, so the clipper's polygon is the second entry.
    ASSERT_EQ(raster_->emitted.size(), 2u);
    float deepest = 0;
    for (const RasterVertex& v : raster_->emitted[1].vertices)
        deepest = std::max(deepest, v.depth);
    EXPECT_FLOAT_EQ(deepest, 5000.0f);
}

TEST_F(RasterizerPipelineTest, CameraClipperCutsAtEachPlaneAndInterpolates)
{
    // Crosses the left edge: x = -3.2 depth is on the left plane.
    RasterVertex a = vertex(-1000, 100, 0);
    RasterVertex b = vertex(10, 100, 0);
    RasterVertex c = vertex(10, 200, 10);
    // Unequal reds on the edge a-b show whether the cut interpolates. The plane meets that edge at
    // x = -320, where red is 680 / 1010 * 200, about 134.7.
    a.red = 0;
    b.red = 200;
    const int code = raster_->drawTriangleCamera(a, b, c, 0);
    ASSERT_EQ(code, Rasterizer::OutLeft);
    EXPECT_TRUE(raster_->clipTriangle(a, b, c, code));
    ASSERT_EQ(raster_->emitted.size(), 1u);
    const auto& polygon = raster_->emitted[0];
    // The vertices are still in camera space, which is why they can be held against the view plane
    // below.
    EXPECT_EQ(polygon.project, 1);
    // The cut drops a and puts one new vertex on a-b and one on c-a, beside b and c.
    EXPECT_EQ(polygon.vertices.size(), 4u);
    const Plane& left = view_.planes[RasterView::Left];
    for (const RasterVertex& v : polygon.vertices) {
        // The cut vertices lie on the plane itself, so rounding may leave them slightly negative.
        EXPECT_GE(left.normal.x * v.x + left.normal.y * v.depth, -1e-3f);
        if (v.depth == 100.0f) { // on the edge a-b the colour follows x
            EXPECT_NEAR(v.red, (v.x + 1000) / 1010 * 200, 1e-2f);
        }
    }

    // The empty plane set asks the classification first; a wholly inside triangle is drawn by it.
    raster_->emitted.clear();
    // The result is false although one primitive is emitted, so it must not be read as "something
    // was drawn".
    EXPECT_FALSE(raster_->clipTriangle(vertex(0, 100, 0), vertex(10, 100, 0), vertex(0, 100, 10), 0));
    ASSERT_EQ(raster_->emitted.size(), 1u);
    EXPECT_EQ(raster_->emitted[0].project, 0);

    // No vertex inside the near plane: nothing is drawn.
    raster_->emitted.clear();
    EXPECT_FALSE(raster_->clipTriangle(vertex(0, 5, 0), vertex(10, 5, 0), vertex(0, 5, 10), Rasterizer::OutNear));
    EXPECT_TRUE(raster_->emitted.empty());
}

TEST_F(RasterizerPipelineTest, StraddlingTheMiddleDistanceIsCutAtTheFarDistance)
{
    const RasterVertex a = vertex(0, 3000, 0);
    const RasterVertex b = vertex(10, 4000, 0);
    const RasterVertex c = vertex(0, 4000, 10);
    // Flag 0x40 makes the classification use 3500, so the two vertices at 4000 count as out. The
    // clipper takes the resulting OutFar as the plane at 5000.
    const int code = raster_->drawTriangleCamera(a, b, c, 0x40);
    ASSERT_EQ(code, Rasterizer::OutFar);
    EXPECT_TRUE(raster_->clipTriangle(a, b, c, code));
    ASSERT_EQ(raster_->emitted.size(), 1u);
    EXPECT_EQ(raster_->emitted[0].vertices.size(), 3u); // all of it lies within the far distance

    raster_->emitted.clear();
    EXPECT_TRUE(raster_->clipTriangle(a, vertex(10, 6000, 0), c, Rasterizer::OutFar));
    float deepest = 0;
    for (const RasterVertex& v : raster_->emitted.at(0).vertices)
        deepest = std::max(deepest, v.depth);
    EXPECT_FLOAT_EQ(deepest, 5000.0f);

    // The middle plane only when asked for.
    raster_->emitted.clear();
    EXPECT_TRUE(raster_->clipTriangle(a, b, c, Rasterizer::OutMiddle));
    deepest = 0;
    for (const RasterVertex& v : raster_->emitted.at(0).vertices)
        deepest = std::max(deepest, v.depth);
    EXPECT_FLOAT_EQ(deepest, 3500.0f);
}

TEST_F(RasterizerPipelineTest, BlendedClippedTrianglesKeepOneAlphaOnlyWhenAllAgree)
{
    select(blended());
    RasterVertex a = vertex(-1000, 100, 0, 80);
    RasterVertex b = vertex(10, 100, 0, 80);
    RasterVertex c = vertex(10, 200, 10, 80);
    raster_->clipTriangle(a, b, c, Rasterizer::OutLeft);
    ASSERT_EQ(raster_->emitted.size(), 1u);
    // The cut vertices interpolate between equal alphas, so 80 holds for the whole polygon and can
    // be passed as one value.
    EXPECT_FLOAT_EQ(raster_->emitted[0].alpha, 80);

    b.alpha = 200;
    raster_->emitted.clear();
    raster_->clipTriangle(a, b, c, Rasterizer::OutLeft);
    ASSERT_EQ(raster_->emitted.size(), 1u);
    // With differing alphas -1 is passed, and the alpha has to be read from the vertices. At the
    // cut x = -320 it is 80 + 680 / 1010 * 120, about 160.8.
    EXPECT_FLOAT_EQ(raster_->emitted[0].alpha, -1);
    for (const RasterVertex& v : raster_->emitted[0].vertices) {
        if (v.depth == 100.0f) {
            EXPECT_NEAR(v.alpha, 80 + (v.x + 1000) / 1010 * 120, 1e-2f);
        }
    }
}

TEST_F(RasterizerPipelineTest, OverbrightIsNeverAskedForTranslucentOrKeyedPrimitives)
{
    testsupport::FakeBitmapSource bitmaps;
    BitmapInfo keyedInfo;
    // FakeBitmapSource returns a null pointer for a record whose valid field is 0.
    keyedInfo.valid = 1;
    bitmaps.set(5, keyedInfo);
    raster_->setBitmapSource(&bitmaps);

    RasterVertex a = vertex(10, 100, 10);
    // One marked vertex is enough for the opaque case to get the overbright state.
    a.overbright = 1;
    const RasterVertex b = vertex(600, 100, 10);
    const RasterVertex c = vertex(300, 100, 400);
    Material keyed;
    keyed.bitmapId = 5;
    Material translucent;
    translucent.alpha = 128;
    // The blended case expects -1 although its vertices share alpha 255, unlike the clipped
    // triangle above that keeps its common 80.
    const struct {
        const char* name;
        Material material;
        bool overbright;
        float alpha;
    } cases[] = {
        {"opaque untextured", Material{}, true, 255},
        {"colour-keyed", keyed, false, 255},
        {"constant alpha", translucent, false, 128},
        {"blended", blended(), false, -1},
    };
    for (const auto& c2 : cases) {
        select(c2.material);
        raster_->emitted.clear();
        raster_->queueTriangle(a, b, c, 0);
        ASSERT_EQ(raster_->emitted.size(), 1u) << c2.name;
        EXPECT_EQ((raster_->emitted[0].state & Rasterizer::StateOverbright) != 0, c2.overbright) << c2.name;
        EXPECT_FLOAT_EQ(raster_->emitted[0].alpha, c2.alpha) << c2.name;
    }
}

TEST_F(RasterizerPipelineTest, ScreenClipperKeepsPolygonsOnTheScreen)
{
    const RasterVertex a = vertex(600, 100, 10);
    const RasterVertex b = vertex(700, 100, 10);
    const RasterVertex c = vertex(600, 100, 500);
    // The edge x = 640 removes b and leaves (600, 10), (640, 10), (640, 304) and (600, 500). The
    // edge y = 480 then replaces the last with two vertices, at about x = 604 and x = 600.
    EXPECT_TRUE(raster_->clipPolygon(a, b, c, 0));
    ASSERT_EQ(raster_->emitted.size(), 1u);
    EXPECT_EQ(raster_->emitted[0].project, 0);
    EXPECT_EQ(raster_->emitted[0].vertices.size(), 5u); // cut by the right, then the bottom edge
    for (const RasterVertex& v : raster_->emitted[0].vertices) {
        EXPECT_LE(v.x, 640.0f + 1e-3f);
        EXPECT_LE(v.y, 480.0f + 1e-3f);
    }
}

TEST_F(RasterizerPipelineTest, LinesAreClassifiedAndClippedIn3D)
{
    // Screen-space points are (x, depth, y).
    EXPECT_EQ(raster_->queueLine(Vector3(10, 100, 10), Vector3(600, 4900, 400), 0xFF00FF00), 0);
    ASSERT_EQ(raster_->lines.size(), 1u);
    EXPECT_EQ(raster_->lines[0].colour, 0xFF00FF00u);
    // Lines reach to the far distance, never only to the middle one.
    EXPECT_EQ(raster_->queueLine(Vector3(10, 100, 10), Vector3(600, 5100, 400), 0), Rasterizer::OutFar);

    // A camera-space line through the near plane is cut there and projected.
    raster_->lines.clear();
    // The line reaches depth 10 after 10 / 110 of its length, at x = 1.818, which projects to
    // 338.18. Its far end lands on the same x, because the line starts at the eye.
    raster_->clipLine3D(Vector3(0, 0, 0), Vector3(20, 110, 0), 7, 0);
    ASSERT_EQ(raster_->lines.size(), 1u);
    const Vector3& cut = raster_->lines[0].a;
    // The middle component of an emitted point holds the depth, which projection leaves as it was.
    EXPECT_FLOAT_EQ(cut.y, 10.0f);
    EXPECT_NEAR(cut.x, focal * (20.0f * 10 / 110) / 10 + 320, 1e-3f);
    EXPECT_FLOAT_EQ(raster_->lines[0].b.x, focal * 20 / 110 + 320);

    // Both ends beyond the far distance: nothing.
    raster_->lines.clear();
    raster_->clipLine3D(Vector3(0, 6000, 0), Vector3(20, 7000, 0), 7, Rasterizer::OutFar);
    EXPECT_TRUE(raster_->lines.empty());
}

} // namespace rasterizerpipelinetest
