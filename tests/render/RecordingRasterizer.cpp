/*
 * Numbers lines and primitives from one counter and records each primitive with the bucket and
 * material state in force when it was emitted. The primitive is then filed in the depth bins if
 * translucent, or else in its bucket's batch list. A later flush in the base class hands the filed
 * pointers back to drawTriangleFan, which notes the id under the list name set just before. The
 * pointed-to copies must therefore stay in place until the flush.
 */
#include "RecordingRasterizer.h"

#include <algorithm>

#include "render/Screenshot.h"

namespace testsupport {

// During construction this call runs the init of this class, even when the object is of a derived
// type.
RecordingRasterizer::RecordingRasterizer(int width, int height) { init(width, height, 16); }

bool RecordingRasterizer::init(int width, int height, int depth)
{
    setDisplayMode(width, height, depth);
    return true;
}

void RecordingRasterizer::emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    lines.push_back({nextId_, a, b, colour});
    pendingLines_.push_back(nextId_++);
}

void RecordingRasterizer::emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                                       float alpha)
{
    file({nextId_++, {a, b, c}, alpha, 0, currentBucket(), materialState()});
}

void RecordingRasterizer::emitPolygon(int count, const RasterVertex* vertices, float alpha, int project)
{
    file({nextId_++, std::vector<RasterVertex>(vertices, vertices + count), alpha, project, currentBucket(),
          materialState()});
}

void RecordingRasterizer::file(EmittedPrimitive primitive)
{
    // Tests clear emitted freely, so the batches and bins point into store_ instead. It is a
    // deque, whose growth at the end does not move earlier elements.
    emitted.push_back(primitive);
    const EmittedPrimitive& stored = store_.emplace_back(std::move(primitive));
    const int count = static_cast<int>(stored.vertices.size());
    if (isTranslucentState()) {
        // Needs at least one vertex. Depths of 200, 100 and 150 file the primitive under 100.
        float nearest = stored.vertices[0].depth;
        for (const RasterVertex& v : stored.vertices)
            nearest = std::min(nearest, v.depth);
        fileTranslucent(count, &stored, nearest, BinRounding::Nearest);
        return;
    }
    StoredBatch& batch = batches_.emplace_back();
    batch.vertexCount = count;
    // Points to the whole primitive, not to its vertex array; drawTriangleFan casts it back to
    // read the id.
    batch.vertices = &stored;
    batch.id = stored.id;
    // Batches are drawn in list order; keep submission order within a bucket.
    RasterBatch** link = &currentBucket()->batches;
    while (*link)
        link = &(*link)->next;
    *link = &batch;
    if (materialState() & StateOverbright)
        overbright_.push_back(&stored);
}

void RecordingRasterizer::drawTriangleFan(int, const void* vertices)
{
    const auto* primitive = static_cast<const EmittedPrimitive*>(vertices);
    draws.push_back({list_, primitive->id, currentBucket() ? currentBucket()->bitmapId : -1, depthWrite()});
}

void RecordingRasterizer::applyBucketState(int overbright)
{
    appliedStates.emplace_back(currentBucket() ? currentBucket()->bitmapId : -1, overbright);
}

void RecordingRasterizer::flushOpaque()
{
    // Must be set before the base call, during which the draws are recorded.
    list_ = "opaque";
    Rasterizer::flushOpaque();
}

void RecordingRasterizer::flushTranslucent()
{
    list_ = "translucent";
    Rasterizer::flushTranslucent();
}

void RecordingRasterizer::flush2D()
{
    list_ = "2d";
    Rasterizer::flush2D();
}

void RecordingRasterizer::flushLines()
{
    for (int id : pendingLines_)
        draws.push_back({"lines", id, -1, depthWrite()});
    pendingLines_.clear();
}

void RecordingRasterizer::flushOverbright()
{
    if (!overbright_.empty())
        applyBucketState(1);
    for (const EmittedPrimitive* primitive : overbright_)
        draws.push_back({"overbright", primitive->id, -1, depthWrite()});
    // The end marker is recorded even when nothing was overbright. Its id 0 belongs to no
    // primitive, as numbering starts at 1.
    draws.push_back({"overbright-end", 0, -1, depthWrite()});
    overbright_.clear();
}

std::uint32_t RecordingRasterizer::shotPixel(int x, int y)
{
    // Pixel (100, 10) gives red 700 & 0xFF = 0xBC, green 0x1E and blue 0x6E, so 0xFFBC1E6E.
    return 0xFF000000u | static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 |
           static_cast<std::uint32_t>((y * 3) & 0xFF) << 8 | static_cast<std::uint32_t>((x + y) & 0xFF);
}

bool RecordingRasterizer::saveScreenshot(const char* fileName)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(screenWidth()) * screenHeight());
    for (int y = 0; y < screenHeight(); ++y) {
        for (int x = 0; x < screenWidth(); ++x)
            pixels[static_cast<std::size_t>(y) * screenWidth() + x] = shotPixel(x, y);
    }
    return writeScreenshot(fileName, pixels, screenWidth(), screenHeight());
}

const BitmapInfo* FakeBitmapSource::getInfo(int id) const
{
    for (const auto& [key, info] : infos_) {
        if (key == id && info.valid)
            return &info;
    }
    return nullptr;
}

// Appends without replacing, so the first valid record of an id stays in force. Growth may move
// the records, which ends the life of pointers got from getInfo.
void FakeBitmapSource::set(int id, BitmapInfo info)
{
    infos_.emplace_back(id, info);
}

} // namespace testsupport
