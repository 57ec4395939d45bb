// Triangles per second through the software tile rasterizer at 640 x 480 into a 16-bit canvas:
// set-up, tiling, spans and tile output of a frame of 5,000 triangles (textured 64 x 64 with a
// colour key, or flat), each about 150 square pixels, spread over the screen; once through its own
// entry point and once queued through the common pipeline (classified, clipped at the edges and
// emitted).
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/BitmapFrameHeader.h"
#include "core/Canvas.h"
#include "render/Material.h"
#include "render/SoftwareRasterizer.h"
#include "render/TextureBitmapSource.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int TrianglesPerFrame = 5000;

// Hands out the same 64 x 64 frame for any id and frame number, with no mip levels and no ids to
// release. readFrame returns a fresh copy of the frame on each call.
class OneTexture : public TextureBitmapSource {
public:
    OneTexture()
    {
        info_.log2Width = 6;
        info_.log2Height = 6;
        // The first 276 bytes are 20 of header and 4 for each of the 64 rows. resize zeroes them,
        // and only the flags, width and height are filled in below; the 4096 texels are appended
        // after them.
        frame_.resize(20 + 4 * 64);
        const std::uint32_t flags = BitmapFrameHeader::RawRows;
        const std::int32_t size = 64;
        std::memcpy(frame_.data(), &flags, 4);
        std::memcpy(frame_.data() + 4, &size, 4);
        std::memcpy(frame_.data() + 8, &size, 4);
        // Texels run from 0 to 252, except that every 97th becomes 254: at i = 97, 679 % 253 is
        // 173, and 81 is added. No other texel can reach 254.
        for (int i = 0; i < 64 * 64; ++i)
            frame_.push_back(static_cast<std::uint8_t>((i * 7) % 253 + (i % 97 == 0 ? 254 - (i * 7) % 253 : 0)));
    }
    const TextureSourceInfo* getInfo(int) override { return &info_; }
    std::vector<std::uint8_t> readFrame(int, int) override { return frame_; }
    std::vector<std::uint8_t> readFrameMip(int, int, int) override { return {}; }
    std::span<const std::uint8_t> getMipLevel(int, int, int) override { return {}; }
    bool getReleasedIds(std::vector<int>&) override { return false; }
    int flushReleasedIds() override { return 0; }

private:
    TextureSourceInfo info_;
    std::vector<std::uint8_t> frame_;
};

void softwareFrame(benchmark::State& state)
{
    const bool textured = state.range(0) != 0;
    Canvas canvas;
    canvas.create(Width, Height, 16, nullptr, 1);
    OneTexture texture;
    // Declared after the canvas and the texture, so it is destroyed before them and the pointers
    // it is given below stay valid for its whole life.
    SoftwareRasterizer raster;
    ShadeTable::PaletteEntries palette{};
    // The second component wraps at 256, so entry 100 gets 300 - 256 = 44.
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                                                static_cast<std::uint8_t>(255 - i), 0};
    raster.shadeTable().buildShadeTable(palette, false, true, 2);
    raster.attachView(nullptr, &canvas);
    raster.setScreenSize(Width, Height);
    raster.setTextureSource(&texture);
    Material material;
    material.bitmapId = 1;
    if (!textured)
        material.flags = SoftwareRasterizer::MaterialUntextured;

    // The fixed seed gives all four argument combinations the same triangles, so their times can
    // be compared.
    std::mt19937 random(7);
    // Start points reach 8 pixels beyond each screen edge, so some triangles cross an edge and
    // give the clipper work.
    std::uniform_real_distribution<float> across(-8.0f, Width + 8.0f), down(-8.0f, Height + 8.0f), unit(0.0f, 1.0f);
    std::vector<std::array<SoftwareVertex, 3>> triangles(TrianglesPerFrame);
    for (auto& t : triangles) {
        const float x = across(random), y = down(random), depth = 10.0f + 1000.0f * unit(random);
        // These corners enclose (18 * 17 - 4 * 3) / 2 = 147 square pixels.
        const float offsets[3][2] = {{0, 0}, {18, 4}, {3, 17}};
        for (int i = 0; i < 3; ++i) {
            t[static_cast<std::size_t>(i)].x = x + offsets[i][0];
            t[static_cast<std::size_t>(i)].y = y + offsets[i][1];
            // Depths stay between 10 and about 1012, well short of the 5000 clip distances set
            // below.
            t[static_cast<std::size_t>(i)].depth = depth + i;
            t[static_cast<std::size_t>(i)].red = t[static_cast<std::size_t>(i)].green =
                t[static_cast<std::size_t>(i)].blue = 60.0f + 60.0f * static_cast<float>(i);
            t[static_cast<std::size_t>(i)].u = offsets[i][0] / 32.0f;
            t[static_cast<std::size_t>(i)].v = offsets[i][1] / 32.0f;
        }
    }
    const bool pipeline = state.range(1) != 0;
    raster.init(Width, Height, 16);
    raster.setFarClipDistance(5000.0f);
    raster.setMiddleClipDistance(5000.0f);
    // The same triangles in the pipeline's vertex type, converted here so that the copying is not
    // timed.
    std::vector<std::array<RasterVertex, 3>> queued(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k) {
            const SoftwareVertex& s = triangles[i][k];
            RasterVertex& r = queued[i][k];
            r.x = s.x;
            r.depth = s.depth;
            r.y = s.y;
            r.red = s.red;
            r.green = s.green;
            r.blue = s.blue;
            r.alpha = 255.0f;
            r.u = s.u;
            r.v = s.v;
        }
    for (auto _ : state) {
        raster.setMaterial(material);
        if (pipeline) {
            // A zero code means the triangle needs no further call; any other code goes to
            // clipPolygon with the same three vertices.
            for (const auto& t : queued)
                if (const int code = raster.queueTriangle(t[0], t[1], t[2], Rasterizer::DrawToFarClip))
                    raster.clipPolygon(t[0], t[1], t[2], code);
        } else {
            for (const auto& t : triangles)
                raster.setupTriangle(t[0], t[1], t[2]);
        }
        // Flushing inside the loop charges each frame with its own queued work instead of letting
        // it pile up over the iterations.
        raster.flush(15);
        benchmark::DoNotOptimize(canvas.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * TrianglesPerFrame);
}
// The first list feeds range(0) and the second range(1), which makes four runs.
BENCHMARK(softwareFrame)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"textured", "pipeline"})
    ->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
