// Triangles through transform, classification, clipping and bucketing, with a back end that only
// files what it is given: opaque primitives into their bucket's batch list, translucent ones into
// the depth bins.
#include <array>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "render/BitmapInfo.h"
#include "render/Material.h"
#include "render/Rasterizer.h"

namespace {

// Measures what the shared Rasterizer code costs per triangle by giving it a back end that draws
// nothing. Each timed pass walks the same 64 meshes of 256 triangles, 16384 in all, with one
// material set per mesh. A triangle is first tried whole and goes to the clipping call when that
// returns a non-zero code; what the base class emits is copied into a fixed vertex store. The
// flush that ends a pass is timed too, and the store and batches can be reused only once the flush
// overrides have reset their counts.
constexpr int MaterialCount = 16;
constexpr int TranslucentEvery = 4; // every fourth material is translucent
constexpr int TrianglesPerMesh = 256;
constexpr int MeshCount = 64;

class NullRasterizer : public Rasterizer {
public:
    // Room for one pass: 16384 whole triangles need 49152 vertices, which leaves 10848 for the
    // extra corners that clipping can add.
    static constexpr int StoreSize = 60000;
    // Only opaque primitives take a batch: 48 of the 64 meshes, so 12288 if each triangle gives
    // one.
    static constexpr int BatchCount = 20000;

    bool init(int width, int height, int depth) override
    {
        setDisplayMode(width, height, depth);
        return true;
    }
    void clear(int, int) override {}
    void emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float) override
    {
        const RasterVertex triangle[3] = {a, b, c};
        file(3, triangle);
    }
    void emitPolygon(int count, const RasterVertex* vertices, float, int) override { file(count, vertices); }
    void emitLine(const Vector3&, const Vector3&, std::uint32_t) override {}
    void flushOverbright() override { batchesUsed_ = 0; }
    void flushTranslucent() override
    {
        // The base call comes first, since the translucent primitives were filed with pointers
        // into store_, which the reset hands out again.
        Rasterizer::flushTranslucent();
        used_ = 0;
    }
    void showFrame() override {}
    void enableDepthBuffer(int) override {}
    void disableDepthBuffer() override {}
    void setDepthWrite(bool on) override { depthWrite_ = on; }
    void setDepthCompare(int) override {}
    void setTextureDetail(int) override {}
    void drawTriangleFan(int count, const void* vertices) override
    {
        benchmark::DoNotOptimize(vertices);
        // Counts vertices, not triangles.
        drawn_ += count;
    }

    long drawn() const { return drawn_; }

private:
    void file(int count, const RasterVertex* vertices)
    {
        // A primitive that does not fit is dropped whole: with 59998 vertices used, a triangle
        // would need 60001. The batch limit holds for translucent primitives too, though they take
        // no batch.
        if (used_ + count > StoreSize || batchesUsed_ >= BatchCount)
            return;
        RasterVertex* stored = store_.data() + used_;
        float nearest = vertices[0].depth;
        for (int i = 0; i < count; ++i) {
            stored[i] = vertices[i];
            nearest = vertices[i].depth < nearest ? vertices[i].depth : nearest;
        }
        used_ += count;
        if (isTranslucentState()) {
            fileTranslucent(count, stored, nearest, BinRounding::Nearest);
            return;
        }
        RasterBatch& batch = batches_[batchesUsed_++];
        batch.vertexCount = count;
        batch.vertices = stored;
        // Pushed on the front, so a bucket's list runs from the newest batch to the oldest.
        batch.next = currentBucket()->batches;
        currentBucket()->batches = &batch;
    }

    // Fixed arrays, so pointers to filed vertices and batches stay valid while more are added.
    std::array<RasterVertex, StoreSize> store_{};
    std::array<RasterBatch, BatchCount> batches_{};
    int used_ = 0;
    int batchesUsed_ = 0;
    long drawn_ = 0;
};

// Gives one 64 x 64 description (2 to the power 6) for every id, so the materials differ in id but
// not in bitmap size.
class Bitmaps : public BitmapInfoSource {
public:
    Bitmaps()
    {
        info_.valid = 1;
        info_.noColourKey = 1;
        info_.log2Width = info_.log2Height = 6;
    }
    const BitmapInfo* getInfo(int) const override { return &info_; }

private:
    BitmapInfo info_;
};

// Takes a world point with y running into the view and z up; the vertex keeps y in depth and z in
// y.
RasterVertex corner(float x, float y, float z, float u, float v)
{
    RasterVertex vertex;
    vertex.x = x;
    vertex.depth = y;
    vertex.y = z;
    vertex.red = vertex.green = vertex.blue = 200.0f;
    vertex.alpha = 255.0f;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// A field of triangles spread over and somewhat past a 640 x 480 view looking along +y, at depths
// from 50 to 4500: about one in twelve crosses a screen edge or the near plane and is clipped.
std::vector<RasterVertex> makeTriangles(int count)
{
    std::vector<RasterVertex> out;
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps at 32 bits, and the fixed start value gives the same field
        // each run. The top 24 bits over 2^24 give a value from 0 up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const float depth = 50.0f + next() * 4450.0f;
        // x reaches 1.2 times the depth and z 0.9 times, past the view's edges at 1 and 0.75: at
        // depth 1000, x runs to 1200 against an edge at 1000.
        const float spread = depth * 1.2f;
        const float x = (next() - 0.5f) * 2.0f * spread;
        const float z = (next() - 0.5f) * 1.5f * spread;
        // Grows with depth so that near and far triangles look about equally large: 0.02 * 320 is
        // some 6.4 pixels.
        const float size = depth * 0.02f;
        out.push_back(corner(x, depth, z, 0, 0));
        out.push_back(corner(x + size, depth + size, z, 1, 0));
        out.push_back(corner(x, depth - size * 0.5f, z + size, 0, 1));
    }
    return out;
}

void trianglesThroughThePipeline(benchmark::State& state)
{
    auto raster = std::make_unique<NullRasterizer>();
    raster->init(640, 480, 16);
    RasterView view;
    view.focalX = view.focalY = 320.0f; // 90 degrees across
    view.centreX = 320.0f;
    view.centreY = 240.0f;
    // The normals point into the view. At depth 1000 the top plane passes through z = 750, as 0.6
    // * 1000 - 0.8 * 750 = 0, which matches 240 / 320.
    view.planes[RasterView::Left] = Plane(Vector3(0.7071f, 0.7071f, 0.0f), 0.0f);
    view.planes[RasterView::Right] = Plane(Vector3(-0.7071f, 0.7071f, 0.0f), 0.0f);
    view.planes[RasterView::Top] = Plane(Vector3(0.0f, 0.6f, -0.8f), 0.0f);
    view.planes[RasterView::Bottom] = Plane(Vector3(0.0f, 0.6f, 0.8f), 0.0f);
    view.farClip = 5000.0f;
    raster->setView(&view);
    Bitmaps bitmaps;
    raster->setBitmapSource(&bitmaps);
    // Corners start just under depth 50, so some triangles straddle 60; the deepest lies at 4500 *
    // 1.02 = 4590, so none reaches the far distance.
    raster->setNearClipDistance(60.0f);
    raster->setMiddleClipDistance(3500.0f);
    raster->setFarClipDistance(5000.0f);

    std::array<Material, MaterialCount> materials;
    for (int i = 0; i < MaterialCount; ++i) {
        materials[i].bitmapId = static_cast<std::uint16_t>(100 + i);
        materials[i].alpha = i % TranslucentEvery == 0 ? 160 : 255;
    }
    const std::vector<RasterVertex> triangles = makeTriangles(MeshCount * TrianglesPerMesh);

    long clipped = 0;
    for (auto _ : state) {
        const RasterVertex* t = triangles.data();
        for (int mesh = 0; mesh < MeshCount; ++mesh) {
            raster->setMaterial(materials[mesh % MaterialCount]);
            for (int i = 0; i < TrianglesPerMesh; ++i, t += 3) {
                const int code = raster->drawTriangleWorld(t[0], t[1], t[2], Rasterizer::DrawToFarClip);
                if (code != 0) {
                    raster->drawTriangleWorldClipped(t[0], t[1], t[2], code);
                    ++clipped;
                }
            }
        }
        // If the counts were not reset between passes, a second pass would run past 60000 vertices
        // and file would start dropping primitives, making the later passes look cheaper.
        raster->flush(15);
    }
    state.SetItemsProcessed(state.iterations() * MeshCount * TrianglesPerMesh);
    state.counters["clipped share"] =
        static_cast<double>(clipped) / static_cast<double>(state.iterations() * MeshCount * TrianglesPerMesh);
    benchmark::DoNotOptimize(raster->drawn());
}
BENCHMARK(trianglesThroughThePipeline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
