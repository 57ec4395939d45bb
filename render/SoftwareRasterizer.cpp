/*
 * Draws triangles in two stages: primitives are set up and pooled as they arrive, and flush draws
 * the pool tile by tile into the attached canvas. Setup clips a triangle to the screen, splits its
 * outline into left and right edges and computes the steps of its depth, shade and texture values.
 * The mode bits and texel pointer left by the last material are copied into each pooled polygon,
 * so the material has to be chosen before its primitives are emitted. The screen size and the
 * canvas have to be set before flush, which empties the pool whether or not it could draw.
 */
#include "render/SoftwareRasterizer.h"

#include <algorithm>
#include <cmath>

#include "core/BitmapFrameHeader.h"
#include "core/Canvas.h"
#include "core/CrashBox.h"
#include "render/DirectMesh.h"
#include "render/Material.h"
#include "render/SpanRoutines.h"
#include "render/TextureBitmapSource.h"

namespace softwarerasterizer {

// 1.0 in the 16.16 format that screen coordinates and edge positions use.
constexpr std::int64_t One = 65536;
// Depth keys take 18 bits of the word.
constexpr double MaxDepth = 262143.75;
// Gradients steeper than this (in accumulator units a pixel) are cut so that stepping cannot
// overflow; no visible triangle comes near it.
constexpr double MaxStep = 1.0e15;

// 1.5 becomes 98304. Under the default rounding mode, halves go to the even neighbour.
std::int64_t toFixed(float value)
{
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(value) * 65536.0));
}

// The first whole row at or below a 16.16 position: 2.25 gives 3, while exactly 2.0 gives 2.
std::int64_t ceilRow(std::int64_t y)
{
    return (y + 0xFFFF) >> 16;
}

// Scales by 2^shift and limits the result to 1e18, which still fits 64 bits, so the cast is
// defined for huge values.
std::int64_t toAccumulator(double value, int shift)
{
    return static_cast<std::int64_t>(std::clamp(std::nearbyint(std::ldexp(value, shift)), -MaxStep * 1000.0, MaxStep * 1000.0));
}

// The limit is a thousand times tighter than for start values: from a start of 1e18, about 8000
// steps of 1e15 fit below the 64-bit maximum of 9.2e18.
std::int64_t toStep(double value, int shift)
{
    return static_cast<std::int64_t>(std::clamp(std::nearbyint(std::ldexp(value, shift)), -MaxStep, MaxStep));
}

} // namespace softwarerasterizer

SoftwareRasterizer::SoftwareRasterizer(double largeThreshold) : largeThreshold_(largeThreshold)
{
    // Room for a usual load only; the pool grows past this when more polygons arrive.
    pool_.reserve(4096);
}

SoftwareRasterizer::~SoftwareRasterizer() = default;

bool SoftwareRasterizer::init(int width, int height, int depth)
{
    setDisplayMode(width, height, depth);
    return true;
}

void SoftwareRasterizer::setDisplayMode(int width, int height, int depth)
{
    Rasterizer::setDisplayMode(width, height, depth);
    setScreenSize(width, height);
}

// The picture comes from the pool at flush, so these calls have nothing to do here.
void SoftwareRasterizer::clear(int, int) {}
void SoftwareRasterizer::flushOverbright() {}
void SoftwareRasterizer::showFrame() {}
void SoftwareRasterizer::enableDepthBuffer(int) {}
void SoftwareRasterizer::disableDepthBuffer() {}
void SoftwareRasterizer::setDepthWrite(bool on)
{
    depthWrite_ = on;
}
void SoftwareRasterizer::setDepthCompare(int) {}
void SoftwareRasterizer::setTextureDetail(int) {}

// Keeps the canvas pointer without copying the canvas, so the canvas has to outlive the next
// flush. It may be null, in which case flush draws nothing. Negative origins are moved to 0.
void SoftwareRasterizer::attachView(const RasterView* view, Canvas* canvas, int originX, int originY)
{
    setView(view);
    canvas_ = canvas;
    originX_ = std::max(originX, 0);
    originY_ = std::max(originY, 0);
    // The canvas's own pixel size, so that a 16-bit canvas gets whole pixels.
    output_.setOutputFormat(canvas != nullptr && canvas->bytesPerPixel > 0 ? canvas->bytesPerPixel : 1);
}

void SoftwareRasterizer::setScreenSize(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    if (!sized_) {
        for (auto& tile : tiles_)
            tile.clear();
        sized_ = true;
    }
    // Only whole tiles count: a remainder of columns or rows at the right or bottom edge gets no
    // tile and is not drawn.
    tileColumns_ = std::min(width_ / TileSize, MaxTileColumns);
    tileRows_ = std::min(height_ / TileSize, MaxTileRows);
    output_.setTileClip(tileColumns_ - 1, tileRows_ - 1);
    output_.setOutputFlags(false, false);
}

void SoftwareRasterizer::setMaterial(Material& material)
{
    selectTexture(material);
    Rasterizer::setMaterial(material);
}

void SoftwareRasterizer::setMaterial2D(const Material& material)
{
    selectTexture(material);
    Rasterizer::setMaterial2D(material);
}

// Sets the state that setupTriangle copies into each polygon. The untextured bit is cleared and
// texels_ set to null before the checks, so a texture that fails any of them leaves a combination
// for which setupTriangle drops the triangle instead of drawing it flat.
void SoftwareRasterizer::selectTexture(const Material& material)
{
    translucent_ = material.alpha != 255;
    // Alpha 255 gives 1 and alpha 0 gives 256.
    inverseAlpha_ = 256 - material.alpha;
    // Materials without a bitmap, and every material in the flat fill mode, are drawn untextured
    // too: there are no texels to read for them.
    if ((material.flags & MaterialUntextured) || !material.isTextured() || fillMode() == 1) {
        mode_ |= ModeUntextured;
        return;
    }
    mode_ &= ~ModeUntextured;
    frame_.clear();
    texels_ = nullptr;
    if (textures_ == nullptr)
        return;
    int bitmapId = material.bitmapId;
    int frame = material.frame;
    const TextureSourceInfo* info = textures_->getInfo(bitmapId);
    if (info == nullptr) {
        // As every back end does: a bitmap without a record stands in as bitmap 0.
        bitmapId = 0;
        frame = 0;
        info = textures_->getInfo(0);
    }
    if (info == nullptr || info->log2Width > spans::MaxLog2Size || info->log2Height > spans::MaxLog2Size) {
        logMessage("Software rasterizer: bitmap %d has no texture of at most 128 x 128\n", bitmapId);
        return;
    }
    frame_ = textures_->readFrame(bitmapId, frame);
    BitmapFrameHeader header;
    // The texel routines read one byte a pixel, and the bounded height keeps the offset computed
    // from it small and positive.
    if (!header.read(frame_) || header.bytesPerPixel() != 1 || header.height < 0 || header.height > 4096) {
        logMessage("Software rasterizer: frame %d of bitmap %d is unreadable\n", frame, bitmapId);
        frame_.clear();
        return;
    }
    // The texels start after the header and 4 bytes for each row; a height of 64 skips 256 bytes.
    const std::size_t offset = BitmapFrameHeader::Size + 4u * static_cast<std::size_t>(header.height);
    // The size comes from the texture record, not from the frame header: logarithms 7 and 6 need
    // 8192 bytes. A shorter frame is refused, so that texels_ never points at too little data.
    const std::size_t texels = std::size_t{1} << (info->log2Width + info->log2Height);
    if (frame_.size() < offset + texels) {
        logMessage("Software rasterizer: frame %d of bitmap %d is short\n", frame, bitmapId);
        frame_.clear();
        return;
    }
    texels_ = frame_.data() + offset;
    log2Width_ = info->log2Width;
    log2Height_ = info->log2Height;
    colourKeyed_ = !header.isOpaque();
    frameFlagByte_ = static_cast<std::uint8_t>(header.flags >> 24);
}

// Cuts the outline against one screen edge after another, each pass reading the result of the one
// before. For a convex outline each edge adds at most one point, so a triangle ends with no more
// than seven. False means that nothing with an area is left.
bool SoftwareRasterizer::clipRing(std::vector<FixedPoint>& ring) const
{
    // Left, right, top and bottom edges in 16.16: keep the side where sign * (coordinate - limit) >= 0.
    const struct {
        bool vertical;
        // The left limit 0xC000 is 0.75, the point within pixel 0 where setGradients samples. The
        // right limit for a width of 640 is 640.25, and the bottom one is the height cut to whole
        // tiles.
        std::int64_t limit;
        int sign;
    } edges[4] = {
        {true, 0xC000, 1},
        {true, static_cast<std::int64_t>(width_) * softwarerasterizer::One + 0x4000, -1},
        {false, 0, 1},
        {false, static_cast<std::int64_t>(height_ / TileSize * TileSize) * softwarerasterizer::One, -1},
    };
    std::vector<FixedPoint> out;
    for (const auto& e : edges) {
        out.clear();
        const auto distance = [&](const FixedPoint& p) { return e.sign * ((e.vertical ? p.x : p.y) - e.limit); };
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const FixedPoint& a = ring[i];
            const FixedPoint& b = ring[(i + 1) % ring.size()];
            const std::int64_t da = distance(a);
            const std::int64_t db = distance(b);
            // A point exactly on the limit has distance 0 and is kept.
            if (da >= 0)
                out.push_back(a);
            if ((da < 0) != (db < 0)) {
                // The signs differ, so da != db.
                const double t = static_cast<double>(da) / static_cast<double>(da - db);
                // Distances 3 and -1 give t = 0.75, three quarters of the way from a to b. The
                // clipped coordinate is then set to the limit itself, so that rounding cannot
                // leave it slightly outside.
                FixedPoint p{a.x + static_cast<std::int64_t>(std::nearbyint(t * static_cast<double>(b.x - a.x))),
                             a.y + static_cast<std::int64_t>(std::nearbyint(t * static_cast<double>(b.y - a.y)))};
                (e.vertical ? p.x : p.y) = e.limit;
                out.push_back(p);
            }
        }
        ring.swap(out);
        if (ring.size() < 3)
            return false;
    }
    return true;
}

// Sorts the outline's sides by direction. setupTriangle lets through only triangles with a
// positive cross product, and with y growing downwards their descending sides bound the right and
// their ascending sides the left. False means that no row is crossed, the shape stays within one
// pixel column or a list is full.
bool SoftwareRasterizer::buildEdges(const std::vector<FixedPoint>& ring, TilePolygon& polygon) const
{
    std::int64_t smallest = INT64_MAX;
    std::int64_t largest = INT64_MIN;
    int firstRow = INT32_MAX;
    int lastRow = INT32_MIN;
    // Insertion by ascending last row; edges that end on the same row keep their order of arrival.
    // The list's capacity is not checked here, so the caller has to do it first.
    const auto insert = [](std::array<TileEdge, TilePolygon::MaxEdges>& list, int& count, const TileEdge& edge) {
        int at = count;
        while (at > 0 && list[static_cast<std::size_t>(at - 1)].lastRow > edge.lastRow) {
            list[static_cast<std::size_t>(at)] = list[static_cast<std::size_t>(at - 1)];
            --at;
        }
        list[static_cast<std::size_t>(at)] = edge;
        ++count;
    };
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const FixedPoint& from = ring[i];
        const FixedPoint& to = ring[(i + 1) % ring.size()];
        // A level side bounds no row, and its zero height would be a divisor below.
        if (from.y == to.y)
            continue;
        const bool down = to.y > from.y;
        const FixedPoint& upper = down ? from : to;
        const FixedPoint& lower = down ? to : from;
        // Rows run from first up to but not including end. A side from y 2.25 to 4.0 covers row 3
        // only; row 4 belongs to the side that starts at 4.0, so sides that meet share no row.
        const std::int64_t first = softwarerasterizer::ceilRow(upper.y);
        const std::int64_t end = softwarerasterizer::ceilRow(lower.y);
        if (first >= end)
            continue;
        TileEdge edge;
        // The change of x for one row: 2 pixels across over 4 rows gives 32768, or 0.5.
        edge.step = (lower.x - upper.x) * softwarerasterizer::One / (lower.y - upper.y);
        // Moves x from the vertex to its first row. With a step of 0.5, a start at y 2.25 and
        // first row 3, it adds 0.375.
        edge.x = upper.x + edge.step * (first * softwarerasterizer::One - upper.y) / softwarerasterizer::One;
        edge.firstRow = static_cast<int>(first);
        edge.lastRow = static_cast<int>(end - 1);
        if (down ? polygon.rightCount >= TilePolygon::MaxEdges : polygon.leftCount >= TilePolygon::MaxEdges)
            return false;
        if (down)
            insert(polygon.right, polygon.rightCount, edge);
        else
            insert(polygon.left, polygon.leftCount, edge);
        // An edge is straight, so its first and last rows hold its extreme x values.
        const std::int64_t xLast = edge.xAt(edge.lastRow);
        smallest = std::min({smallest, edge.x, xLast});
        largest = std::max({largest, edge.x, xLast});
        firstRow = std::min(firstRow, edge.firstRow);
        lastRow = std::max(lastRow, edge.lastRow);
    }
    if (polygon.leftCount + polygon.rightCount == 0 || (smallest >> 16) == (largest >> 16))
        return false;
    polygon.firstRow = firstRow;
    polygon.lastRow = lastRow;
    // The leftmost pixel and the first row form the point at which setGradients evaluates the
    // starting values.
    polygon.anchorX = static_cast<int>(std::max<std::int64_t>(spans::pixelAt(smallest), 0));
    polygon.anchorY = firstRow;
    return true;
}

// Solves each attribute as a plane over the screen. The cross product has to be in square pixels.
// For corners (0,0), (10,0), (0,10) with values 0, 10, 0 it is 100, and the steps come out as 1 a
// pixel and 0 a row.
void SoftwareRasterizer::setGradients(const SoftwareVertex* const (&v)[3], const FixedPoint (&p)[3], double cross,
                                      TilePolygon& polygon) const
{
    const double x0 = static_cast<double>(p[0].x) / softwarerasterizer::One;
    const double y0 = static_cast<double>(p[0].y) / softwarerasterizer::One;
    const double dx1 = static_cast<double>(p[1].x - p[0].x) / softwarerasterizer::One;
    const double dy1 = static_cast<double>(p[1].y - p[0].y) / softwarerasterizer::One;
    const double dx2 = static_cast<double>(p[2].x - p[0].x) / softwarerasterizer::One;
    const double dy2 = static_cast<double>(p[2].y - p[0].y) / softwarerasterizer::One;
    // Plane of one attribute through the three vertices: value at the anchor's sample point and
    // its steps a pixel and a row.
    const double sampleX = polygon.anchorX + 0.75 - x0;
    // Rows are sampled at their own y, in line with ceilRow, while columns are sampled 0.75 into
    // the pixel.
    const double sampleY = polygon.anchorY - y0;
    const auto plane = [&](double a0, double a1, double a2, int shift, std::int64_t& start, std::int64_t& stepX,
                           std::int64_t& stepY) {
        const double gx = ((a1 - a0) * dy2 - (a2 - a0) * dy1) / cross;
        const double gy = ((a2 - a0) * dx1 - (a1 - a0) * dx2) / cross;
        start = softwarerasterizer::toAccumulator(a0 + gx * sampleX + gy * sampleY, shift);
        stepX = softwarerasterizer::toStep(gx, shift);
        stepY = softwarerasterizer::toStep(gy, shift);
    };
    double word[3];
    for (int i = 0; i < 3; ++i) {
        const double depth = std::clamp(static_cast<double>(v[i]->depth), 0.0, softwarerasterizer::MaxDepth);
        // The colour counts only through its mean, which picks the shade level. A mean of 255
        // becomes 255 * 64 = 16320 in the fraction, whose bits 8-13 hold 63, the top level; 128
        // gives level 32.
        const double intensity =
            std::clamp((static_cast<double>(v[i]->red) + v[i]->green + v[i]->blue) / 3.0, 0.0, 255.0);
        // 18.14: depth in the integer bits, intensity / 256 in the fraction (shade level bits 8-13).
        word[i] = (depth + intensity / 256.0) * 16384.0;
    }
    plane(word[0], word[1], word[2], TilePolygon::WordShift, polygon.word, polygon.wordStepX, polygon.wordStepY);
    if (mode_ & ModeUntextured)
        return;
    // Texture coordinates change linearly across the screen; depth plays no part in their steps.
    plane(v[0]->u, v[1]->u, v[2]->u, TilePolygon::TexelShift, polygon.u, polygon.uStepX, polygon.uStepY);
    plane(v[0]->v, v[1]->v, v[2]->v, TilePolygon::TexelShift, polygon.v, polygon.vStepX, polygon.vStepY);
}

// The path by which every primitive reaches the pool. The corners have to run clockwise as seen on
// the screen, since a cross product at or below the minimum is dropped; callers that want both
// sides drawn reorder first, as setupEmitted does. True means that a polygon was pooled.
bool SoftwareRasterizer::setupTriangle(const SoftwareVertex& a, const SoftwareVertex& b, const SoftwareVertex& c)
{
    const SoftwareVertex* const v[3] = {&a, &b, &c};
    // The test is written as a negation so that NaN fails it too, before the conversion to
    // integers.
    for (const SoftwareVertex* vertex : v)
        if (!(std::fabs(vertex->x) <= CoordinateLimit && std::fabs(vertex->y) <= CoordinateLimit))
            return false;
    const FixedPoint p[3] = {{softwarerasterizer::toFixed(a.x), softwarerasterizer::toFixed(a.y)}, {softwarerasterizer::toFixed(b.x), softwarerasterizer::toFixed(b.y)}, {softwarerasterizer::toFixed(c.x), softwarerasterizer::toFixed(c.y)}};
    // Twice the area with 32 fraction bits: legs of 10 pixels give 100 * 2^32. largeThreshold_ is
    // compared in this same unit.
    const std::int64_t cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (cross <= MinimumCross)
        return false;
    const bool large = static_cast<double>(cross) > largeThreshold_;
    // Set or cleared for each triangle, so that the bit does not carry over from the one before.
    if (large)
        mode_ |= ModeLarge;
    else
        mode_ &= ~ModeLarge;

    TilePolygon polygon;
    polygon.flags = mode_ & 0xFF;
    if (mode_ & ModeUntextured) {
        polygon.routine = spans::flat(large);
        polygon.colourIndex = colourIndex_;
    } else {
        if (texels_ == nullptr)
            return false;
        polygon.routine = spans::textured(log2Width_, log2Height_, colourKeyed_, large);
        polygon.texels = texels_;
        polygon.log2Width = log2Width_;
        polygon.log2Height = log2Height_;
    }
    if (polygon.routine == nullptr)
        return false;

    // Kept from call to call, so that its storage can be reused.
    thread_local std::vector<FixedPoint> ring;
    ring.assign(std::begin(p), std::end(p));
    if (!clipRing(ring) || !buildEdges(ring, polygon))
        return false;
    // The planes come from the unclipped corners, since clipping moves the outline but not the
    // attribute planes. Dividing by 2^32 turns the cross product into square pixels.
    setGradients(v, p, static_cast<double>(cross) / 4294967296.0, polygon);
    pool_.push_back(polygon);
    return true;
}

// Projects the three corners and passes them on in the mesh's own order, so triangles facing away
// are dropped. There is no clipping against the eye plane: one corner there or behind drops the
// whole triangle, as does a vertex index out of range.
bool SoftwareRasterizer::drawMeshPolygon(const DirectMeshTriangle& polygon, std::span<const Vector3> vertices)
{
    const RasterView* const camera = view();
    if ((polygon.faceFlags & DirectMeshTriangle::NeverDrawn) || camera == nullptr)
        return false;
    SoftwareVertex out[3];
    for (int i = 0; i < 3; ++i) {
        const DirectMeshCorner& corner = polygon.corners[i];
        if (corner.vertex < 0 || static_cast<std::size_t>(corner.vertex) >= vertices.size())
            return false;
        Vector3 point;
        camera->worldToCamera.transform(vertices[static_cast<std::size_t>(corner.vertex)], point);
        // In camera space y is the depth and z points up, hence the subtraction from centreY
        // below. With focalX 500, x 2, depth 10 and centreX 320, the column is 420.
        const float depth = point.y;
        // The projection divides by the depth: a corner at or behind the eye cannot be drawn.
        if (!(depth > 0.0f))
            return false;
        out[i].x = camera->focalX * point.x / depth + camera->centreX;
        out[i].y = camera->centreY - camera->focalY * point.z / depth;
        out[i].depth = depth;
        out[i].red = corner.colour[0];
        out[i].green = corner.colour[1];
        out[i].blue = corner.colour[2];
        out[i].u = corner.u;
        out[i].v = corner.v;
        out[i].inverseDepth = 1.0f / depth;
    }
    return setupTriangle(out[0], out[1], out[2]);
}

// Draws the line as two triangles that share a diagonal. It overwrites the mode bits, which
// emitLine saves and restores around the call. The colour argument sets only the brightness; the
// palette index is colourIndex_.
void SoftwareRasterizer::drawThickLine(float x0, float y0, float x1, float y1, std::uint32_t colour)
{
    mode_ = ModeUntextured;
    float dx = x1 - x0;
    float dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return; // no direction to widen along
    // Scales the direction to half a pixel; turned by a right angle, it widens the line to one
    // pixel.
    dx *= 0.5f / length;
    dy *= 0.5f / length;
    SoftwareVertex corner[4];
    const float xs[4] = {x0 + dy, x0 - dy, x1 - dy, x1 + dy};
    const float ys[4] = {y0 - dx, y0 + dx, y1 + dx, y1 - dx};
    for (int i = 0; i < 4; ++i) {
        // Truncation puts the corners on whole pixels. A line from (10,20) to (30,20) has sides at
        // 19.5 and 20.5, which become 19 and 20, so it covers exactly one row.
        corner[i].x = std::trunc(xs[i]);
        corner[i].y = std::trunc(ys[i]);
        corner[i].red = static_cast<float>((colour >> 16) & 0xFF);
        corner[i].green = static_cast<float>((colour >> 8) & 0xFF);
        corner[i].blue = static_cast<float>(colour & 0xFF);
    }
    setupTriangle(corner[1], corner[0], corner[3]);
    setupTriangle(corner[1], corner[3], corner[2]);
}

void SoftwareRasterizer::emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    // A thick line leaves the mode untextured; the primitives after it keep the current material.
    const std::uint32_t mode = mode_;
    // The points are already in screen units: x is the column and z the row, with no projection.
    drawThickLine(a.x, a.z, b.x, b.z, colour & 0xFFFFFFu);
    mode_ = mode;
}

// Swaps the last two corners when they run anticlockwise, so that setupTriangle accepts emitted
// triangles from either side.
bool SoftwareRasterizer::setupEmitted(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c)
{
    SoftwareVertex s[3];
    const RasterVertex* const v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        s[i].x = v[i]->x;
        s[i].y = v[i]->y;
        s[i].depth = v[i]->depth;
        s[i].red = v[i]->red;
        s[i].green = v[i]->green;
        s[i].blue = v[i]->blue;
        s[i].u = v[i]->u;
        s[i].v = v[i]->v;
        s[i].inverseDepth = v[i]->depth != 0.0f ? 1.0f / v[i]->depth : 0.0f;
    }
    const double cross = (static_cast<double>(s[1].x) - s[0].x) * (static_cast<double>(s[2].y) - s[0].y) -
                         (static_cast<double>(s[2].x) - s[0].x) * (static_cast<double>(s[1].y) - s[0].y);
    return cross >= 0.0 ? setupTriangle(s[0], s[1], s[2]) : setupTriangle(s[0], s[2], s[1]);
}

void SoftwareRasterizer::emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float)
{
    setupEmitted(a, b, c);
}

// Splits the polygon into a fan around its first vertex, which suits convex outlines: five
// vertices give triangles 0-1-2, 0-2-3 and 0-3-4. The vertices are projected in a local copy, so
// the caller's array is unchanged.
void SoftwareRasterizer::emitPolygon(int count, const RasterVertex* vertices, float, int project)
{
    if (vertices == nullptr || count < 3 || count > MaxClipVertices)
        return;
    RasterVertex screen[MaxClipVertices];
    // A default view stands in when none is attached, so that projection always has a camera to
    // read.
    const RasterView fallback;
    const RasterView& camera = view() != nullptr ? *view() : fallback;
    for (int i = 0; i < count; ++i) {
        screen[i] = vertices[i];
        if (project) {
            // The substitute only keeps the division defined; the vertex keeps its own depth of 0.
            const float depth = screen[i].depth == 0.0f ? 0.0625f : screen[i].depth;
            screen[i].x = camera.focalX * screen[i].x / depth + camera.centreX;
            screen[i].y = camera.centreY - camera.focalY * screen[i].y / depth;
        }
    }
    for (int i = 1; i + 1 < count; ++i)
        setupEmitted(screen[0], screen[i], screen[i + 1]);
}

// Draws the pooled polygons and then drops them, also when no canvas could take them, so that they
// do not reappear in the next picture.
int SoftwareRasterizer::flush(int flags)
{
    if (canvas_ != nullptr && canvas_->pixels != nullptr && originX_ < canvas_->width && originY_ < canvas_->height) {
        // The canvas pitch counts pixels: 640 at 2 bytes each makes rows of 1280 bytes.
        const int rowBytes = canvas_->pitch * canvas_->bytesPerPixel;
        std::uint8_t* destination = canvas_->pixels + static_cast<std::ptrdiff_t>(originY_) * rowBytes +
                                    static_cast<std::ptrdiff_t>(originX_) * canvas_->bytesPerPixel;
        output_.beginTileOutput(destination, rowBytes, canvas_->width - originX_, canvas_->height - originY_);
        renderTiles();
    }
    pool_.clear();
    output_.setDirect(false);
    return Rasterizer::flush(flags);
}

// First enters each polygon's index in every tile that its bounding box touches, then draws the
// tiles one by one. Indices are added in pool order, so each tile draws its polygons in the order
// they were emitted.
void SoftwareRasterizer::renderTiles()
{
    for (auto& tile : tiles_)
        tile.clear();
    for (std::size_t i = 0; i < pool_.size(); ++i) {
        const TilePolygon& p = pool_[i];
        if (p.flags & ModeSkip)
            continue;
        std::int64_t smallest = INT64_MAX;
        std::int64_t largest = INT64_MIN;
        for (int e = 0; e < p.leftCount; ++e)
            smallest = std::min({smallest, p.left[static_cast<std::size_t>(e)].x,
                                 p.left[static_cast<std::size_t>(e)].xAt(p.left[static_cast<std::size_t>(e)].lastRow)});
        for (int e = 0; e < p.rightCount; ++e)
            largest = std::max({largest, p.right[static_cast<std::size_t>(e)].x,
                                p.right[static_cast<std::size_t>(e)].xAt(p.right[static_cast<std::size_t>(e)].lastRow)});
        // A polygon without edges on one side is taken to reach that side of the screen.
        const int left = p.leftCount ? spans::pixelAt(smallest) : 0;
        const int right = p.rightCount ? spans::pixelAt(largest) : tileColumns_ * TileSize;
        const int c0 = std::max(left, 0) / TileSize;
        // The right bound is exclusive, so right - 1 is the last column covered.
        const int c1 = std::min((right - 1) / TileSize, tileColumns_ - 1);
        const int r0 = std::max(p.firstRow, 0) / TileSize;
        const int r1 = std::min(p.lastRow / TileSize, tileRows_ - 1);
        for (int c = c0; c <= c1; ++c)
            for (int r = r0; r <= r1; ++r)
                tiles_[static_cast<std::size_t>(c * MaxTileRows + r)].push_back(static_cast<std::uint32_t>(i));
    }
    for (int c = 0; c < tileColumns_; ++c) {
        for (int r = 0; r < tileRows_; ++r) {
            // Loading and output also run for tiles without polygons, so every whole tile passes
            // through the output.
            output_.load(c, r);
            const auto& list = tiles_[static_cast<std::size_t>(c * MaxTileRows + r)];
            if (!list.empty()) {
                tileList_.clear();
                // These pointers into the pool hold because nothing is added to it while tiles are
                // drawn.
                for (std::uint32_t index : list)
                    tileList_.push_back(&pool_[index]);
                spans::drawTile(tileList_, output_.buffer().data(), c * TileSize, r * TileSize);
            }
            // The shade table turns the tile's finished words into destination colours.
            output_.output(shadeTable_, c, r);
        }
    }
}
