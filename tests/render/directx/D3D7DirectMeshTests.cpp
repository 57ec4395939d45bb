// The Direct3D 7 back end's direct mesh path: which meshes it takes by their box, and the pixels
// of the triangles it writes straight from their projected vertices.

#include "render/DirectMesh.h"
#include "render/FrameCounters.h"
#include "tests/render/directx/DirectXRasterizerFixture.h"

namespace {

using namespace dxtest;

// Squares facing the eye in camera space (the node is the camera), each two triangles under one
// material of its own.
class SquareMesh : public DirectMesh {
public:
    // The mesh keeps a reference to the view, not a copy, so the view must outlive the mesh.
    explicit SquareMesh(const RasterView& view) : view_(view) {}

    // Corner colour, alpha and highlight for all four corners; faceFlags and facing decide the
    // back-face test.
    void add(float cx, float cz, float half, float depth, const Material& material, std::uint32_t rgb,
             std::uint8_t alpha = 255, std::uint32_t highlight = 0, std::uint32_t faceFlags = 0, bool facing = true)
    {
        // Corner numbers 0 to 3 below are local to one square; base shifts them to mesh-wide
        // vertex numbers. The second square gets base 4, so its corners 0, 2, 3 become vertices 4,
        // 6, 7.
        const int base = int(positions_.size());
        positions_.push_back({cx - half, depth, cz + half});
        positions_.push_back({cx + half, depth, cz + half});
        positions_.push_back({cx + half, depth, cz - half});
        positions_.push_back({cx - half, depth, cz - half});
        materials_.push_back(material);
        // Taken before the two triangles are pushed, so each material owns a contiguous range: the
        // first square starts at triangle 0, the second at 2, the third at 4.
        materials_.back().firstTriangle = std::uint16_t(triangles_.size());
        materials_.back().triangleCount = 2;
        for (const auto& corners : {std::array{0, 1, 2}, std::array{0, 2, 3}}) {
            DirectMeshTriangle t;
            t.faceFlags = faceFlags;
            // Read as normal·point + distance, both planes contain the square: at depth 20 the
            // facing one gives -20 + 20 = 0 on the square and +20 at the eye, the turned one -20
            // at the eye. That sign is what the back-face test needs.
            t.plane = facing ? Plane(Vector3(0, -1, 0), depth) : Plane(Vector3(0, 1, 0), -depth);
            // A highlight of 0 means none, so a black highlight cannot be asked for.
            t.highlight = highlight != 0;
            for (int c = 0; c < 3; ++c) {
                DirectMeshCorner& k = t.corners[c];
                k.vertex = base + corners[std::size_t(c)];
                k.colour[0] = std::uint8_t(rgb >> 16);
                k.colour[1] = std::uint8_t(rgb >> 8);
                k.colour[2] = std::uint8_t(rgb);
                k.colour[3] = alpha;
                k.highlight[0] = std::uint8_t(highlight >> 16);
                k.highlight[1] = std::uint8_t(highlight >> 8);
                k.highlight[2] = std::uint8_t(highlight);
            }
            triangles_.push_back(t);
        }
        // The box is rebuilt from all squares on each call, so a test that overrides a box limit
        // must do it after its last add().
        boxMinimum = boxMaximum = positions_.front();
        for (const Vector3& p : positions_) {
            boxMinimum = Vector3(std::min(boxMinimum.x, p.x), std::min(boxMinimum.y, p.y), std::min(boxMinimum.z, p.z));
            boxMaximum = Vector3(std::max(boxMaximum.x, p.x), std::max(boxMaximum.y, p.y), std::max(boxMaximum.z, p.z));
        }
    }

    // A non-zero reportedVertices replaces the real count, which lets a test reach the vertex
    // limit without building such a mesh.
    int vertexCount() const override { return reportedVertices ? reportedVertices : int(positions_.size()); }
    Vector3 projected(int i) const override
    {
        // The reported count may exceed the stored corners, so the index wraps: with one square
        // and 3000 reported vertices, index 2999 reads corner 3.
        const Vector3& p = positions_[std::size_t(i) % positions_.size()];
        // Camera y is the depth and is passed through unchanged; screen y grows downwards, hence
        // the minus sign. Depth must not be zero, since it divides both coordinates.
        return {view_.focalX * p.x / p.y + view_.centreX, p.y, view_.centreY - view_.focalY * p.z / p.y};
    }
    int groupCount() const override { return int(materials_.size()); }
    Material& groupMaterial(int group) override { return materials_[std::size_t(group)]; }
    int triangleCount() const override { return int(triangles_.size()); }
    bool triangle(int i, DirectMeshTriangle& out) const override
    {
        out = triangles_[std::size_t(i)];
        return true;
    }

    int reportedVertices = 0;

private:
    const RasterView& view_;
    std::vector<Vector3> positions_;
    std::vector<Material> materials_;
    std::vector<DirectMeshTriangle> triangles_;
};

Material plain(std::uint8_t alpha = 255, std::uint32_t flags = 0x80)
{
    Material m;
    m.alpha = m.baseAlpha = alpha;
    m.flags = flags;
    return m;
}

// The two results are separate: handled means the caller has nothing left to do, drawn means
// triangles were queued. A mesh wholly out of sight is handled without being drawn, while one that
// would need clipping is refused.
TEST_F(D3D7, DirectMeshPathTakesOnlyMeshesInsideTheGuardBandAndDepthLimits)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(rasterizer->hasGuardBand());
    const struct {
        const char* what;
        float cx, cz, half, depth;
        float boxNearest; // 0: the squares' own box
        int vertices;
        bool handled;
        bool drawn;
    } cases[] = {
        {"in view", 0, 0, 5, 20, 0, 0, true, true},
        {"partly off screen, inside the guard band", -25, 0, 5, 20, 0, 0, true, true},
        {"across the guard band", -100, 0, 110, 20, 0, 0, false, false},
        {"across the near distance", 0, 0, 5, 20, 0.5f, 0, false, false},
        {"behind the far limit", 0, 0, 5, 2000, 0, 0, true, false},
        {"off screen to the left", -1000, 0, 5, 20, 0, 0, true, false},
        {"3000 vertices", 0, 0, 5, 20, 0, 3000, true, true},
        {"3001 vertices", 0, 0, 5, 20, 0, 3001, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rasterizer->beginScene();
        SquareMesh mesh(view);
        mesh.add(c.cx, c.cz, c.half, c.depth, plain(), 0xFFFFFF);
        // This moves the box alone; the corners stay at depth 20. The refusal therefore shows that
        // the box decides, not the vertices.
        if (c.boxNearest > 0)
            mesh.boxMinimum.y = c.boxNearest;
        mesh.reportedVertices = c.vertices;
        EXPECT_EQ(rasterizer->drawMeshDirect(mesh), c.handled);
        // A drawn square needs one batch and the others none. The flush below gives the batch
        // back, so each case starts with a full pool.
        EXPECT_EQ(rasterizer->freeBatches(), D3D7Rasterizer::BatchCount - (c.drawn ? 1 : 0));
        rasterizer->flush(15);
        rasterizer->endScene();
    }
    // Asleep, every mesh counts as handled.
    rasterizer->Sleep();
    // With its box pulled to 0.5 this is the mesh that was refused while awake; asleep it must be
    // accepted, or the caller would go on to draw it another way.
    SquareMesh mesh(view);
    mesh.add(0, 0, 5, 20, plain(), 0xFFFFFF);
    mesh.boxMinimum.y = 0.5f;
    EXPECT_TRUE(rasterizer->drawMeshDirect(mesh));
}

TEST_F(D3D7, DirectMeshTrianglesTakeTheirCornerColoursAlphaAndHighlights)
{
    ASSERT_TRUE(start());
    rasterizer->d3dFogTable()->setFogColour(0);
    rasterizer->clear(255, 0xFFFF);
    rasterizer->beginScene();
    // Behind the translucent square: opaque red through the pipeline.
    select(Material::Untextured);
    quad(10, 0, 3, 30, 0xFF0000);

    // Cleared here so that the totals below count this mesh alone.
    frameCounters = {};
    SquareMesh mesh(view);
    const float d = 20.0f;
    mesh.add(-10, 5, 2, d, plain(), 0xC86432);                                      // opaque
    mesh.add(-4, 5, 2, d, plain(), 0x646464, 255, 0x000064);                        // with a highlight
    mesh.add(2, 5, 2, d, plain(), 0xFFFFFF, 255, 0, 0, false);                      // turned away
    mesh.add(8, 5, 2, d, plain(), 0x00FF00, 255, 0, DirectMeshTriangle::DoubleSided, false);
    mesh.add(-10, -5, 2, d, plain(), 0xFFFFFF, 255, 0, DirectMeshTriangle::NeverDrawn);
    // x = 10 * 20 / 30, about 6.67, at depth 20 falls on the same screen point as x = 10 at depth
    // 30, so this square covers the middle of the red quad. The expected mix uses the corner alpha
    // 64, not the material's 128.
    mesh.add(10 * d / 30, 0, 1, d, plain(128, 0x80 | Material::Blended), 0x0000FF, 64); // per-corner alpha
    mesh.add(-4, -5, 2, d, plain(100), 0x00FF00);                                   // material alpha
    ASSERT_TRUE(rasterizer->drawMeshDirect(mesh));
    // Seven squares of two triangles give 14, hidden ones included. Just the single-sided square
    // turned away counts as turnedAway: the double-sided one is drawn and the never-drawn one is
    // not counted there.
    EXPECT_EQ(frameCounters.directTriangles, 14u);
    EXPECT_EQ(frameCounters.turnedAway, 2u);
    rasterizer->flush(15);
    rasterizer->endScene();
    rasterizer->showFrame();

    expectRgb(at(-10, 5, d), 200, 100, 50, 0);
    // The highlight is added to the corner colour: blue is 100 + 100 = 200, while red and green
    // stay at 100.
    expectRgb(at(-4, 5, d), 100, 100, 200, 1);
    expectRgb(at(2, 5, d), 0, 0, 0, 0);
    expectRgb(at(8, 5, d), 0, 255, 0, 0);
    expectRgb(at(-10, -5, d), 0, 0, 0, 0);
    expectRgb(at(10 * d / 30, 0, d), blend(0, 255, 64), 0, blend(255, 0, 64));
    // Corner alpha is 255 here, so the material's 100 alone sets the mix with the black
    // background, leaving green at about 100.
    expectRgb(at(-4, -5, d), 0, blend(255, 0, 100), 0);
}

// The Direct3D 6 back end has no direct path: every mesh goes through the polygon pipeline.
class D3D6Mesh : public D3D7 {
protected:
    void SetUp() override
    {
        D3D7::SetUp();
        sixth = true;
    }
};

TEST_F(D3D6Mesh, EveryMeshGoesThroughThePolygonPipeline)
{
    ASSERT_TRUE(start());
    rasterizer->beginScene();
    SquareMesh mesh(view);
    mesh.add(0, 0, 5, 20, plain(), 0xFFFFFF);
    // This square is accepted by the Direct3D 7 back end. The refusal must also leave the pool
    // untouched, or the pipeline would draw the square a second time.
    EXPECT_FALSE(rasterizer->drawMeshDirect(mesh));
    EXPECT_EQ(rasterizer->freeBatches(), D3D7Rasterizer::BatchCount);
    rasterizer->endScene();
}

} // namespace
