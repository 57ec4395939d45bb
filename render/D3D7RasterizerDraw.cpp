// The Direct3D 7 back end's batching and drawing: screen vertices, batches per bucket, the
// overbright list, the translucent pool, the flushes and the bucket states.
#include "render/D3D7Rasterizer.h"

#include "core/Vector3.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "render/D3D7FogTable.h"
#include "render/DirectXTextureCache.h"
#include "render/FrameCounters.h"
#include "render/Material.h"

#include <algorithm>
#include <cmath>

using namespace gfx;

namespace d3d7rasterizerdraw {

// Rounds half away from zero, then keeps the low eight bits, so a value out of range wraps instead
// of clamping: 254.5 gives 255, but 256 gives 0 and -1 gives 255. Channels must therefore arrive
// within 0 to 255.
std::uint32_t roundByte(float value)
{
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value))) & 0xFFu;
}

// The downcast is unchecked: a batch linked into a bucket, the overbright list or the free list
// has to be a TriListNode.
TriListNode* node(RasterBatch* batch)
{
    return static_cast<TriListNode*>(batch);
}

} // namespace d3d7rasterizerdraw

int D3D7Rasterizer::freeBatches() const
{
    int count = 0;
    for (const RasterBatch* b = free_; b; b = b->next)
        ++count;
    return count;
}

// Turns a pipeline vertex into one the device takes untransformed. With project set and a view
// present, x and y go through the perspective divide; otherwise they count as screen coordinates
// already. A negative alpha means the vertex's own alpha is used.
void D3D7Rasterizer::convert(const RasterVertex& in, float alpha, ScreenVertex& out, bool project) const
{
    // A depth of exactly zero would divide by zero, so a small depth stands in and rhw becomes 16.
    const float depth = in.depth != 0.0f ? in.depth : 0.0625f;
    if (project && view()) {
        out.x = in.x * view()->focalX / depth + view()->centreX;
        out.y = view()->centreY - in.y * view()->focalY / depth;
    } else {
        out.x = in.x;
        out.y = in.y;
    }
    out.rhw = 1.0f / depth;
    // Depth maps to 1 - 1/depth, which rises towards 1 with distance: depth 1 gives 0, depth 4
    // gives 0.75. Smaller z is nearer, and outline and emitLine rely on the same mapping.
    out.z = 1.0f - out.rhw;
    const float a = fadedAlpha(depth, alpha >= 0.0f ? alpha : in.alpha);
    out.diffuse = d3d7rasterizerdraw::roundByte(a) << 24 | d3d7rasterizerdraw::roundByte(in.red) << 16 | d3d7rasterizerdraw::roundByte(in.green) << 8 | d3d7rasterizerdraw::roundByte(in.blue);
    const int fog = fogTable_ ? fogTable_->getFogValue(depth * fogScale_) : 255;
    // Direct3D reads the fog factor of a pretransformed vertex from the specular alpha, where 255
    // means no fog. That is also the value used when there is no fog table.
    out.specular = static_cast<std::uint32_t>(std::clamp(fog, 0, 255)) << 24;
    if (materialState() & StateTextured) {
        out.u = in.u;
        out.v = in.v;
    } else {
        out.u = out.v = 0.0f;
    }
}

// Alpha is untouched up to the fade start, zero from the fade distance on, and falls linearly
// between them. With a distance of 100, a length of 20 and a start before 90, alpha 200 at depth
// 90 becomes (100 - 90) * 200 / 20 = 100.
float D3D7Rasterizer::fadedAlpha(float depth, float alpha) const
{
    if (!fadeEnabled() || depth <= fadeStart())
        return alpha;
    if (depth >= fadeDistance())
        return 0.0f;
    return fadeLength() != 0.0f ? (fadeDistance() - depth) * alpha / fadeLength() : alpha;
}

// Reserves room for a fan of count vertices at the head batch of the list and writes its indices
// at once. The caller must fill the returned vertices before anything can flush, because the
// batch's counts already include them. Null means no batch could be had, and the polygon is
// dropped.
ScreenVertex* D3D7Rasterizer::allocate(RasterBatch*& list, int count)
{
    // A fan of count vertices makes count - 2 triangles, so a quad takes 6 indices. The caller
    // guarantees at least three vertices.
    const int indices = 3 * (count - 2);
    TriListNode* batch = list ? d3d7rasterizerdraw::node(list) : nullptr;
    // Only the head batch is tried for space; older ones further down the list are never topped
    // up. The index test also refuses an exact fill, while the vertex test allows one.
    if (!batch || batch->indexCount + indices >= TriListNode::Capacity ||
        batch->vertexCount + count > TriListNode::Capacity) {
        // With the free list empty, everything batched so far is drawn to win batches back. That
        // can empty the very list passed in, which is why it is read again only afterwards, when
        // the new batch is linked in front.
        if (!free_)
            flushAll();
        if (!free_)
            return nullptr;
        batch = d3d7rasterizerdraw::node(free_);
        free_ = free_->next;
        batch->next = list;
        batch->indexCount = 0;
        batch->vertexCount = 0;
        batch->vertices = batch->screen.data();
        list = batch;
    }
    const int v = batch->vertexCount;
    // The fan is anchored at its first vertex. A quad placed at vertex 4 gets the indices 4, 5, 6
    // and 4, 6, 7.
    for (int i = 0; i < count - 2; ++i) {
        batch->indices[std::size_t(batch->indexCount++)] = std::uint16_t(v);
        batch->indices[std::size_t(batch->indexCount++)] = std::uint16_t(v + i + 1);
        batch->indices[std::size_t(batch->indexCount++)] = std::uint16_t(v + i + 2);
    }
    batch->vertexCount += count;
    frameCounters.polygons += std::uint32_t(count - 2);
    return &batch->screen[std::size_t(v)];
}

// Files a second copy of the polygon, to be drawn over the first in the overbright pass. Position,
// fog, texture coordinates and alpha stay the same, so both cover the same pixels; the colour
// becomes the specular one. If no batch is free, only the highlight is lost.
void D3D7Rasterizer::addOverbright(const ScreenVertex* vertices, const RasterVertex* const* source, int count)
{
    ScreenVertex* copy = allocate(overbright_, count);
    if (!copy)
        return;
    for (int i = 0; i < count; ++i) {
        copy[i] = vertices[i];
        copy[i].diffuse = (vertices[i].diffuse & 0xFF000000u) | d3d7rasterizerdraw::roundByte(source[i]->specularRed) << 16 |
                          d3d7rasterizerdraw::roundByte(source[i]->specularGreen) << 8 | d3d7rasterizerdraw::roundByte(source[i]->specularBlue);
    }
}

void D3D7Rasterizer::drawLine(const ScreenVertex& a, const ScreenVertex& b, const char* failure)
{
    if (!ready())
        return;
    const ScreenVertex line[2] = {a, b};
    const Result r = device_->drawPrimitive(Primitive::LineList, kFvfScreenVertex, line, 2, drawFlags_);
    if (failed(r))
        fail(failure, r);
}

// The points are not camera positions: x and z hold the screen coordinates and y holds the depth.
// The line is drawn immediately, not batched.
void D3D7Rasterizer::emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    if (!ready())
        return;
    // Lines take the depth mapping of triangles, so a line on a face is tested against it alike.
    ScreenVertex ends[2];
    const Vector3* points[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const float depth = points[i]->y != 0.0f ? points[i]->y : 0.0625f;
        ends[i].x = points[i]->x;
        ends[i].y = points[i]->z;
        ends[i].rhw = 1.0f / depth;
        ends[i].z = 1.0f - ends[i].rhw;
        ends[i].diffuse = colour;
        ends[i].specular = 0;
    }
    lineState();
    // The line state has replaced the bucket's states on the device, so the record of the applied
    // bucket must go, or the next applyBucketState would wrongly skip its work.
    appliedBucket_ = nullptr;
    drawLine(ends[0], ends[1], "Unable to draw Line List!");
}

// Draws at once with whatever states are set, so the caller applies them first. The memory must
// hold count vertices laid out as ScreenVertex.
void D3D7Rasterizer::drawTriangleFan(int count, const void* vertices)
{
    if (!ready() || count < 3)
        return;
    const Result r = device_->drawPrimitive(Primitive::TriangleFan, kFvfScreenVertex, vertices,
                                            std::uint32_t(count), drawFlags_);
    if (failed(r))
        fail("Unable to draw Triangle Fan!", r);
}

bool D3D7Rasterizer::screenPosition(const void* vertices, int index, float& x, float& y) const
{
    const ScreenVertex& v = static_cast<const ScreenVertex*>(vertices)[index];
    x = v.x;
    y = v.y;
    return true;
}

// Joins the fans of several translucent records into as few indexed draws as fit the run buffers.
// Records are appended in the order given, which blending depends on. No state is set here, so one
// set of states has to suit the whole run.
void D3D7Rasterizer::drawTranslucentRun(TranslucentRecord* const* records, int count)
{
    // A lone record is drawn straight from its own vertices, which saves the copy.
    if (count == 1) {
        drawTriangleFan(records[0]->vertexCount, records[0]->vertices);
        return;
    }
    std::size_t vertices = 0;
    std::size_t indices = 0;
    // The counters go back to zero even when nothing could be drawn, so that filling restarts at
    // the front of the buffers and cannot run past their end.
    const auto draw = [&] {
        if (indices > 0 && ready()) {
            const Result r = device_->drawIndexedPrimitive(Primitive::TriangleList, kFvfScreenVertex,
                                                           runVertices_.data(), std::uint32_t(vertices),
                                                           runIndices_.data(), std::uint32_t(indices), drawFlags_);
            if (failed(r))
                fail("Unable to draw Triangle Fan!", r);
        }
        vertices = indices = 0;
    };
    for (int i = 0; i < count; ++i) {
        const int n = records[i]->vertexCount;
        if (n < 3)
            continue;
        // Asks for 3n indices although the fan needs 3(n - 2), so the test errs on the side of
        // drawing early.
        if (vertices + std::size_t(n) > runVertices_.size() || indices + 3 * std::size_t(n) > runIndices_.size())
            draw();
        std::copy_n(static_cast<const ScreenVertex*>(records[i]->vertices), n, &runVertices_[vertices]);
        // A fan's triangles in order as (first, i + 1, i + 2): with the first vertex first they
        // draw the fan's pixels exactly (another rotation moves some by a step of rounding).
        for (int t = 0; t + 2 < n; ++t) {
            // Indices count from the start of the run buffer, not of the record: a quad following
            // a triangle starts at vertex 3 and gets 3, 4, 5 and 3, 5, 6.
            runIndices_[indices++] = std::uint16_t(vertices);
            runIndices_[indices++] = std::uint16_t(vertices + std::size_t(t) + 1);
            runIndices_[indices++] = std::uint16_t(vertices + std::size_t(t) + 2);
        }
        vertices += std::size_t(n);
    }
    draw();
}

// Draws the closed edge of a polygon that is already in screen space. The vertices are changed in
// place, so they must not be needed for filling afterwards.
void D3D7Rasterizer::outline(ScreenVertex* vertices, int count)
{
    for (int i = 0; i < count; ++i) {
        vertices[i].diffuse = fillColour();
        // Brings the edge slightly nearer, so that it is not hidden by the face it lies on.
        vertices[i].z -= 0.001f;
    }
    // The modulo joins the last vertex back to the first. The device is asked for again before
    // each edge, so drawing stops as soon as it is no longer ready.
    for (int i = 0; i < count && ready(); ++i)
        drawLine(vertices[i], vertices[(i + 1) % count], "Unable to draw Line List!");
}

// Takes vertices already in screen space. Fill mode 2 draws the three edges and no face; the other
// modes go through emitPolygonFrom.
void D3D7Rasterizer::emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float alpha)
{
    if (!ready() || !currentBucket())
        return;
    if (fillMode() == 2) {
        if (!bucketStateApplied()) {
            applyBucketState(0);
            markBucketStateApplied();
        }
        // Puts the depth in y and the screen's y in z, the order emitLine expects.
        const auto edge = [](const RasterVertex& v) { return Vector3(v.x, v.depth, v.y); };
        emitLine(edge(a), edge(b), fillColour());
        emitLine(edge(b), edge(c), fillColour());
        emitLine(edge(c), edge(a), fillColour());
        frameCounters.polygons += 1;
        frameCounters.vertices += 3;
        return;
    }
    const RasterVertex* source[3] = {&a, &b, &c};
    emitPolygonFrom(source, 3, alpha, false);
}

void D3D7Rasterizer::emitPolygon(int count, const RasterVertex* vertices, float alpha, int project)
{
    // The upper bound protects both the local pointer array and scratch_, which hold
    // ScratchVertices entries.
    if (!ready() || !currentBucket() || count < 3 || count > ScratchVertices)
        return;
    const RasterVertex* source[ScratchVertices];
    for (int i = 0; i < count; ++i)
        source[i] = &vertices[i];
    if (fillMode() == 2) {
        if (!bucketStateApplied()) {
            applyBucketState(0);
            markBucketStateApplied();
        }
        // Edges are drawn from converted vertices because, with project set, the source
        // coordinates are not yet on the screen.
        for (int i = 0; i < count; ++i)
            convert(*source[i], alpha, scratch_[std::size_t(i)], project != 0);
        outline(scratch_.data(), count);
        frameCounters.polygons += 1;
        frameCounters.vertices += std::uint32_t(count);
        return;
    }
    emitPolygonFrom(source, count, alpha, project != 0, true);
}

// Chooses where the screen vertices go, then converts into that place. Fill mode 1 draws from
// scratch_ at once, translucent polygons wait in the pool for sorting, and the rest join the
// current bucket's batches. polygonOutline takes the edges from the converted vertices; without it
// they come from the source, which must then already be in screen space.
void D3D7Rasterizer::emitPolygonFrom(const RasterVertex* const* source, int count, float alpha, bool project,
                                     bool polygonOutline)
{
    ScreenVertex* target = nullptr;
    const bool translucent = isTranslucentState();
    if (fillMode() == 1) {
        target = scratch_.data();
    } else if (translucent) {
        // A full pool or record table drops the polygon. Flushing as allocate does would not help,
        // since flushAll leaves translucent records alone.
        if (translucentRecordsInUse() >= TranslucentRecordCount || poolUsed_ + count > PoolVertices - 1)
            return;
        target = &pool_[std::size_t(poolUsed_)];
    } else {
        target = allocate(currentBucket()->batches, count);
        if (!target)
            return;
    }
    for (int i = 0; i < count; ++i)
        convert(*source[i], alpha, target[i], project);
    if (fillMode() == 1) {
        if (!bucketStateApplied()) {
            applyBucketState(0);
            markBucketStateApplied();
        }
        drawTriangleFan(count, target);
        if (polygonOutline) {
            outline(target, count);
        } else {
            for (int i = 0; i < count; ++i)
                emitLine(Vector3(source[i]->x, source[i]->depth, source[i]->y),
                         Vector3(source[(i + 1) % count]->x, source[(i + 1) % count]->depth,
                                 source[(i + 1) % count]->y),
                         fillColour());
        }
        frameCounters.polygons += 1;
        frameCounters.vertices += std::uint32_t(count);
        return;
    }
    // Only vertices are counted here. allocate has counted the opaque triangles, and
    // flushTranslucent counts the translucent records.
    frameCounters.vertices += std::uint32_t(count);
    if (translucent) {
        float nearest = source[0]->depth;
        for (int i = 1; i < count; ++i)
            nearest = std::min(nearest, source[i]->depth);
        // The pool space is claimed only if the record was accepted; otherwise the next polygon
        // overwrites it.
        if (fileTranslucent(count, target, nearest, BinRounding::Nearest))
            poolUsed_ += count;
        return;
    }
    if (materialState() & StateOverbright)
        addOverbright(target, source, count);
}

// Draws and empties a list. Each batch returns to the free list even when the device is not ready
// or the draw fails, so no batch is lost.
void D3D7Rasterizer::drawList(RasterBatch*& list, const char* failure)
{
    while (list) {
        TriListNode* batch = d3d7rasterizerdraw::node(list);
        list = batch->next;
        if (ready()) {
            const Result r = device_->drawIndexedPrimitive(Primitive::TriangleList, kFvfScreenVertex,
                                                           batch->screen.data(), std::uint32_t(batch->vertexCount),
                                                           batch->indices.data(),
                                                           std::uint32_t(batch->indexCount), drawFlags_);
            if (failed(r))
                fail(failure, r);
        }
        batch->next = free_;
        free_ = batch;
    }
}

// Empties a list into the free list without drawing it.
void D3D7Rasterizer::recycle(RasterBatch*& list)
{
    while (list) {
        RasterBatch* batch = list;
        list = batch->next;
        batch->next = free_;
        free_ = batch;
    }
}

void D3D7Rasterizer::drawBucketTable(MaterialBucket* table, int count, const char* failure)
{
    for (int i = 0; i < count; ++i) {
        MaterialBucket& bucket = table[i];
        if (!bucket.batches)
            continue;
        // applyBucketState works on the current bucket, so this has to come first. The last bucket
        // drawn stays current, and a caller that still needs the earlier one must put it back.
        makeCurrent(&bucket);
        applyBucketState(0);
        drawList(bucket.batches, failure);
    }
}

// Draws what is batched in the middle of a frame to free batches. Unlike flushOpaque and flush2D
// it keeps the buckets themselves, so the current one stays valid for the polygon being added.
// Highlights follow the opaque faces they lie on, and the depth comparison and current bucket are
// restored at the end.
void D3D7Rasterizer::flushAll()
{
    const int compare = depthCompare();
    MaterialBucket* current = currentBucket();
    drawBucketTable(opaqueTable(), opaqueBucketsInUse(), "Unable to draw Triangle List!");
    if (overbright_) {
        applyBucketState(1);
        drawList(overbright_, "Unable to draw Triangle List!");
    }
    setDepthCompare(7);
    drawBucketTable(table2D(), buckets2DInUse(), "Unable to draw Triangle List!");
    setDepthCompare(compare);
    makeCurrent(current);
}

int D3D7Rasterizer::flush(int flags)
{
    // Asleep, the flushes only give their batches back.
    const int result = Rasterizer::flush(flags);
    // Cleared buckets can be filled again for another texture at the same address. Forgetting the
    // applied one keeps a matching pointer from passing for matching states.
    appliedBucket_ = nullptr;
    return result;
}

void D3D7Rasterizer::flushOpaque()
{
    drawBucketTable(opaqueTable(), opaqueBucketsInUse(), "Unable to Rasterize Solid Triangle List!");
    // A batch still linked when its bucket is cleared would never reach the free list again, so
    // each list is emptied first.
    for (int i = 0; i < opaqueBucketsInUse(); ++i)
        recycle(opaqueTable()[i].batches);
    clearOpaqueBuckets();
}

void D3D7Rasterizer::flushOverbright()
{
    if (!overbright_)
        return;
    applyBucketState(1);
    drawList(overbright_, "Unable to Rasterize Overbright Triangle List!");
}

void D3D7Rasterizer::flushTranslucent()
{
    // Adds one polygon per record, however many triangles its fan has.
    frameCounters.polygons += std::uint32_t(translucentRecordsInUse());
    Rasterizer::flushTranslucent();
    // The records point into the pool until they are drawn, so it can be reused only after the
    // base flush.
    poolUsed_ = 0;
}

void D3D7Rasterizer::flush2D()
{
    const int compare = depthCompare();
    setDepthCompare(7);
    drawBucketTable(table2D(), buckets2DInUse(), "Unable to Rasterize 2D Triangle List!");
    for (int i = 0; i < buckets2DInUse(); ++i)
        recycle(table2D()[i].batches);
    clear2DBuckets();
    setDepthCompare(compare);
}

// emitLine sends its lines to the device directly, so there is nothing to draw here, only the
// count to reset.
void D3D7Rasterizer::flushLines()
{
    vertexStoreCount_ = 0;
}

void D3D7Rasterizer::lineState()
{
    applyBlock(SolidColor);
}

Result D3D7Rasterizer::setStageTexture(std::uint32_t stage, Surface* surface)
{
    return device_->setTexture(stage, surface);
}

void D3D7Rasterizer::applyBlock(Block block)
{
    if (ready() && blocks_[block])
        device_->applyStateBlock(blocks_[block]);
}

// Binds a surface to a stage and repairs it once if it was lost. A null surface is allowed and
// clears the stage. False means the stage does not hold the texture, and the caller should not go
// on with the bucket.
bool D3D7Rasterizer::bindTexture(int stage, Surface* surface, const MaterialBucket& bucket)
{
    Result r = setStageTexture(std::uint32_t(stage), surface);
    if (r == kSurfaceLost && surface) {
        r = surface->restore();
        // Restoring a lost surface brings back its memory but not its pixels, so the bitmap is
        // loaded again before the second try. If the reload fails, the result is turned back into
        // a loss and reported below.
        if (succeeded(r) && reloadTextureSurface(surface, bucket.bitmapId, bucket.frame) && ready())
            r = setStageTexture(std::uint32_t(stage), surface);
        else if (succeeded(r))
            r = kSurfaceLost;
        if (failed(r)) {
            if (ready())
                fail("Unable to restore lost surface!", r);
            return false;
        }
    }
    if (failed(r)) {
        fail(stage == 0 ? "Unable to set current texture!" : "Unable to set stage 1 texture!", r);
        return false;
    }
    return true;
}

// Null has two meanings, no texture or a failed bind; applyBucketState gives up only if the device
// is also no longer ready.
Surface* D3D7Rasterizer::bindBucketTexture(const MaterialBucket& bucket)
{
    TextureRequest request;
    request.bitmapId = bucket.bitmapId;
    request.frame = std::uint16_t(bucket.frame);
    request.widthCode = std::uint8_t(bucket.widthCode);
    request.heightCode = std::uint8_t(bucket.heightCode);
    request.flags = bucket.flags;
    // A texture that could not be made binds as none, and the bucket draws untextured.
    Surface* surface = cache_ ? cache_->getTexture(request) : nullptr;
    if (!ready() || !bindTexture(0, surface, bucket))
        return nullptr;
    return surface;
}

// Sets the device states for the current bucket, or for the overbright pass when the argument is
// nonzero. Repeated calls for the same bucket with the same flags cost nothing, unless the flags
// ask for a reload.
void D3D7Rasterizer::applyBucketState(int overbright)
{
    if (!ready())
        return;
    if (overbright) {
        applyBlock(Specular);
        appliedBucket_ = nullptr;
        return;
    }
    const MaterialBucket* bucket = currentBucket();
    // The states of the bucket bound last are still set.
    if (bucket && bucket == appliedBucket_ && bucket->flags == appliedFlags_ &&
        !(bucket->flags & DirectXTextureCache::reloadFlag))
        return;
    // Cleared before any state changes and set again only at the end, so a return halfway leaves
    // no bucket recorded as applied.
    appliedBucket_ = nullptr;
    if (!bucket || bucket->bitmapId == Material::Untextured) {
        applyBlock(SolidColor);
        appliedBucket_ = bucket;
        appliedFlags_ = bucket ? bucket->flags : 0;
        return;
    }
    Surface* surface = bindBucketTexture(*bucket);
    if (!surface && !ready())
        return;
    const std::uint32_t flags = bucket->flags;
    if ((flags & MaterialBucket::TexelFormat) == 4) {
        // With two stages in use, the keyed path needs the same texture on the second stage as
        // well.
        if (twoStage_ && !bindTexture(1, surface, *bucket))
            return;
        applyBlock(ChromaKey);
        applyBlock(flags & MaterialBucket::SharpFilter ? SharpKey : SmoothKey);
        applyBlock(flags & MaterialBucket::ClampU ? ClampUKey : WrapUKey);
        applyBlock(flags & MaterialBucket::ClampV ? ClampVKey : WrapVKey);
    } else {
        // The general block goes first, then one of each pair for filtering and wrapping. Because
        // one of the two is always chosen, nothing carries over from the previous bucket.
        applyBlock(Textured);
        applyBlock(flags & MaterialBucket::SharpFilter ? Sharp : Smooth);
        applyBlock(flags & MaterialBucket::ClampU ? ClampU : WrapU);
        applyBlock(flags & MaterialBucket::ClampV ? ClampV : WrapV);
    }
    applyBlock(flags & MaterialBucket::Additive ? AdditiveBlend : NormalBlend);
    if (ready()) {
        appliedBucket_ = bucket;
        appliedFlags_ = flags;
    }
}

// Gives the base class the triangle first, then tries to draw it without clipping. When that works
// the result becomes 0, as it is when asleep; otherwise the base class's code is passed on.
int D3D7Rasterizer::queueTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int drawFlags)
{
    if (asleep_)
        return 0;
    const int code = Rasterizer::queueTriangle(a, b, c, drawFlags);
    if (code == 0 || !guardBand_)
        return code;
    const RasterVertex* vertices[3] = {&a, &b, &c};
    const int inside = classify(vertices, 3, guardLeft_, guardTop_, guardRight_, guardBottom_, farLimit(drawFlags));
    const float nearLimit = nearClipDistance();
    // classify is given only a far limit, so the near limit is tested here for each vertex. One
    // vertex too near is enough to leave the triangle to the caller.
    if (inside != 0 || a.depth < nearLimit || b.depth < nearLimit || c.depth < nearLimit || !currentBucket())
        return code;
    emitTriangle(a, b, c, settlePrimitive(a));
    return 0;
}
