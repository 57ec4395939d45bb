/*
 * Turns screen vertices into Glide vertices and draws them through the entry point table, at once
 * or, when translucent, after filing them in bins. A successful init comes first: it loads the
 * table, opens the window, then makes the fog table and texture cache. Changing material, fill
 * mode or texture detail clears stateApplied_, and the next primitive applies the bucket's state;
 * renderState_ remembers what the card was told, so repeated settings are skipped. Overbright
 * copies share the vertex store with translucent polygons. Sleep closes the window and drops the
 * textures; Wake brings both back.
 */
#include "render/GlideRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/CrashBox.h"
#include "render/FrameCounters.h"
#include "render/GlideEntryPoints.h"
#include "render/GlideFogTable.h"
#include "render/GlideTextureCache.h"
#include "render/TextureBitmapSource.h"

using gfx::glide::GrVertex;

namespace gliderasterizer {

const GlideEntryPoints& gl()
{
    return glideEntryPoints;
}

struct Resolution {
    int width, height;
};
// The index of an entry is the resolution code handed to grSstWinOpen, so the order must not
// change. Entry 7, 640 x 480, is the fallback of setDisplayMode.
constexpr Resolution kResolutions[16] = {{320, 200}, {320, 240}, {400, 256},  {512, 384},   {640, 200},   {640, 350},
                                         {640, 400}, {640, 480}, {800, 600},  {960, 720},   {856, 480},   {512, 256},
                                         {1024, 768}, {1280, 1024}, {1600, 1200}, {400, 300}};

std::uint32_t field(std::uint32_t word, int shift, std::uint32_t mask)
{
    return (word >> shift) & mask;
}

} // namespace gliderasterizer

// Forwards the fog table's three card calls without checking the pointers. That holds because init
// makes this object only after the entry point table has proved complete.
class GlideRasterizer::CardFogTable : public GlideFogTable {
protected:
    void sendFogColour(std::uint32_t colour) override { gliderasterizer::gl().grFogColorValue(colour); }
    void sendFogTable(const std::uint8_t* table) override { gliderasterizer::gl().grFogTable(table); }
    void sendFogMode(int mode) override { gliderasterizer::gl().grFogMode(mode); }
};

// One set for the whole program, made on first use. The constructor initialises its palette and
// gamma callbacks from it, so the hooks have to be filled in before a rasterizer is made.
GlideRasterizer::GameHooks& GlideRasterizer::gameHooks()
{
    static GameHooks hooks;
    return hooks;
}

// The line queue holds two vertices per line. Overbright batches keep pointers into store_, so the
// store must not be resized while they are waiting.
GlideRasterizer::GlideRasterizer()
    : store_(VertexStoreSize), overbright_(OverbrightCount), lineQueue_(2 * LineQueueSize),
      gamePalette_(gameHooks().palette), readGamma_(gameHooks().readGamma), writeGamma_(gameHooks().writeGamma)
{
}

GlideRasterizer::~GlideRasterizer()
{
    // The textures go while the card library is still up, and the borrowed fog pointer is cleared
    // before its owner is released.
    textureCache_.reset();
    if (gliderasterizer::gl().complete() && gliderasterizer::gl().grGlideShutdown)
        gliderasterizer::gl().grGlideShutdown();
    fogTable_ = nullptr;
    cardFog_.reset();
}

bool GlideRasterizer::makeTextureCache()
{
    textureCache_ = std::make_unique<GlideTextureCache>(textureDetail_, textureSource_);
    return textureCache_ != nullptr;
}

bool GlideRasterizer::init(int width, int height, int depth)
{
    vertexStoreCount_ = 0;
    lineCount_ = 0;
    // Nothing is called through a table that misses an entry point.
    if (!glideEntryPoints.load() || !gliderasterizer::gl().complete()) {
        // The lookup stops at the first missing name, so found + 1 is its place in the list: 10
        // found reads as entry point 11 of 48.
        logMessage("Glide: the card library lacks entry point %d of %d", gliderasterizer::gl().found + 1, GlideEntryPoints::Count);
        return false;
    }
    gfx::glide::GrHwConfiguration hw;
    if (!gliderasterizer::gl().grSstQueryBoards(&hw) || hw.numSst <= 0)
        return false;
    gliderasterizer::gl().grGlideInit();
    gliderasterizer::gl().grSstSelect(0);
    gliderasterizer::gl().grSstQueryHardware(&hw);
    // Kept within 1 to 3, so the loops over the units run at least once whatever the card reports.
    textureUnits_ = std::clamp(int(hw.nTexelfx), 1, 3);
    setDisplayMode(width, height, depth);
    if (!windowOpen_) {
        logMessage("Glide: the screen of %d x %d cannot be opened", width, height);
        return false;
    }
    cardFog_ = std::make_unique<CardFogTable>();
    fogTable_ = cardFog_.get();
    textureDetail_ = 1;
    if (!makeTextureCache())
        return false;
    // Gives savedState_ valid contents from the start; Sleep overwrites it and Wake restores from
    // it.
    gliderasterizer::gl().grGlideGetState(&savedState_);
    return true;
}

void GlideRasterizer::setFarClipDistance(float distance)
{
    Rasterizer::setFarClipDistance(distance);
    // Chosen so that the w of a vertex, depth / wScale_, reaches 65535 at the far clip distance. A
    // vertex at half that distance gets w = 32767.5.
    wScale_ = distance / 65535.0f;
}

// Opens the card's screen and brings the card and the cached state into agreement. The depth
// argument is ignored: the base class is told 16 bits, and the size it is told is that of the
// table entry, which may differ from the one asked for.
void GlideRasterizer::setDisplayMode(int width, int height, int)
{
    if (asleep_ || !gliderasterizer::gl().complete())
        return;
    int code = -1;
    for (int i = 0; i < 16; ++i)
        if (gliderasterizer::kResolutions[i].width == width && gliderasterizer::kResolutions[i].height == height)
            code = i;
    if (code < 0) {
        logMessage("Glide: %d x %d is not a card resolution; the screen is 640 x 480", width, height);
        code = 7;
    }
    Rasterizer::setDisplayMode(gliderasterizer::kResolutions[code].width, gliderasterizer::kResolutions[code].height, 16);
    // A window still open is closed before the new one opens.
    if (windowOpen_)
        gliderasterizer::gl().grSstWinClose();
    // The last two arguments ask for two colour buffers and one auxiliary buffer. The outcome is
    // kept in windowOpen_, which the drawing methods test before they touch the card.
    windowOpen_ = gliderasterizer::gl().grSstWinOpen(0, code, 0, 0, 0, 2, 1) != 0;
    std::array<std::uint32_t, 256> palette{};
    // The top byte is stripped, leaving 24 bits of colour per entry.
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = gamePalette_[std::size_t(i)] & 0xFFFFFF;
    for (int unit = 0; unit < textureUnits_; ++unit) {
        gliderasterizer::gl().grTexDownloadTable(unit, 2, palette.data());
        gliderasterizer::gl().grTexMipMapMode(unit, 2, 0);
        gliderasterizer::gl().grTexLodBiasValue(unit, 0.0f);
    }
    // Zero matches none of the values the setters below are given, so their comparison with the
    // old state fails and the calls really reach the card.
    renderState_ = 0;
    gliderasterizer::gl().grChromakeyMode(1);
    renderState_ |= KeyBit;
    setColourCombine(3);
    setBlend(3);
    // The cached flag is forced to the opposite value first; otherwise setDepthWrite could take
    // the mask for already set and skip the call.
    depthWrite_ = false;
    setDepthWrite(true);
    const std::string text = readGamma_ ? readGamma_() : std::string("1.0");
    // strtof gives 0 for text without a number, and the negated range test below catches that as
    // well as NaN.
    gamma_ = std::strtof(text.c_str(), nullptr);
    // A setting that gives no positive gamma would black out the screen.
    if (!(gamma_ > 0.0f && gamma_ <= 20.0f)) {
        logMessage("Glide: GammaRed \"%s\" is not a gamma value; 1.0 is used", text.c_str());
        gamma_ = 1.0f;
    }
    gliderasterizer::gl().grGammaCorrectionValue(gamma_);
}

// The card takes a single gamma, so only red counts. NaN and values outside 0 to 20 are ignored,
// leaving both card and setting as they were. For 1.3 the text written out is " 1.3000", whose
// leading space strtof skips when the setting is read again.
void GlideRasterizer::setGamma(float red, float, float)
{
    if (!(red >= 0.0f && red <= 20.0f) || !gliderasterizer::gl().complete())
        return;
    gamma_ = red;
    gliderasterizer::gl().grGammaCorrectionValue(red);
    char text[32];
    std::snprintf(text, sizeof text, "%7.4f", double(red));
    if (writeGamma_)
        writeGamma_(text);
}

void GlideRasterizer::getGamma(float& red, float& green, float& blue)
{
    red = green = blue = gamma_;
}

// Gives the bucket its texture coordinate scales once; a zero scale means not yet set. The longer
// side gets 256 and the shorter one is halved per step of difference: codes 8 and 6 give sScale
// 256 and tScale 256 >> 2 = 64. The shift is capped at 8 so that a scale never falls to 0 and
// looks unset again.
void GlideRasterizer::applySelectedScales()
{
    MaterialBucket* bucket = currentBucket();
    if (!bucket || (bucket->sScale != 0 && bucket->tScale != 0))
        return;
    const int w = bucket->widthCode, h = bucket->heightCode;
    if (w > h) {
        bucket->sScale = 256;
        bucket->tScale = 256 >> std::min(8, w - h);
    } else {
        bucket->tScale = 256;
        bucket->sScale = 256 >> std::min(8, h - w);
    }
}

void GlideRasterizer::setMaterial(Material& material)
{
    Rasterizer::setMaterial(material);
    // The next primitive has to apply the new bucket's state before it is drawn. The scales are
    // set after the base class call so that they go to the bucket that is current by then.
    stateApplied_ = false;
    applySelectedScales();
}

void GlideRasterizer::setMaterial2D(const Material& material)
{
    Rasterizer::setMaterial2D(material);
    stateApplied_ = false;
    applySelectedScales();
}

// Mode 0 turns texture filtering on and mode 2, which draws edges only, turns it off; other modes
// leave it alone. While asleep the mode is not stored and the answer is 0.
int GlideRasterizer::setFillMode(int mode, const std::uint32_t* colour)
{
    if (asleep_)
        return 0;
    if (textureCache_ && mode == 0)
        textureCache_->setFiltering(true);
    else if (textureCache_ && mode == 2)
        textureCache_->setFiltering(false);
    stateApplied_ = false;
    return Rasterizer::setFillMode(mode, colour);
}

void GlideRasterizer::setMaterialOverride(bool on)
{
    if (asleep_)
        return;
    Rasterizer::setMaterialOverride(on);
    if (textureCache_)
        textureCache_->setMaterialOverride(on);
}

void GlideRasterizer::clear(int alpha, int depth)
{
    if (asleep_ || !windowOpen_)
        return;
    // Clearing to the fog colour lets distant, fully fogged polygons merge with the background;
    // without a fog table the screen is cleared to grey.
    const std::uint32_t colour = fogTable_ ? fogTable_->getFogColour() : 0xFF808080u;
    gliderasterizer::gl().grBufferClear(colour, std::uint8_t(alpha), std::uint16_t(depth));
}

// Fills one card vertex. A negative alpha means the vertex's own alpha is used. Without copyColour
// the colour fields are not written, so callers clear the vertex first and such vertices come out
// black.
void GlideRasterizer::convert(const RasterVertex& in, float alpha, bool copyColour, GrVertex& out) const
{
    // Positions are cut to sixteenths of a pixel, toward zero: 10.53 becomes 168 / 16 = 10.5.
    out.x = std::trunc(in.x * 16.0f) / 16.0f;
    out.y = std::trunc(in.y * 16.0f) / 16.0f;
    out.z = in.depth;
    // A depth of zero or less would divide by zero or turn w negative, so 1 is used instead.
    out.oow = in.depth > 0.0f ? wScale_ / in.depth : 1.0f;
    if (copyColour) {
        out.r = in.red;
        out.g = in.green;
        out.b = in.blue;
    }
    out.a = alpha >= 0.0f ? alpha : in.alpha;
    // Fades the alpha linearly to nothing at the fade distance. With a distance of 1000 and a
    // length of 200, a vertex at depth 950 keeps 50 / 200, a quarter of its alpha.
    if (fadeEnabled() && in.depth > fadeStart()) {
        if (in.depth >= fadeDistance())
            out.a = 0.0f;
        else
            out.a *= (fadeDistance() - in.depth) / fadeLength();
    }
    if (materialState() & StateTextured) {
        const MaterialBucket* bucket = currentBucket();
        const float s = bucket ? float(bucket->sScale) : 256.0f;
        const float t = bucket ? float(bucket->tScale) : 256.0f;
        // The vertex holds two units; a third TMU reads the second's coordinates.
        for (int unit = 0; unit < std::min(textureUnits_, 2); ++unit)
            out.tmuvtx[unit] = {s * in.u * out.oow, t * in.v * out.oow, out.oow};
    }
}

// Draws the outline in the fill colour. The colours are written into the caller's vertices, so
// these cannot be used afterwards for a normal polygon; their alpha is kept.
void GlideRasterizer::drawEdges(int count, GrVertex* vertices)
{
    const std::uint32_t colour = fillColour();
    for (int i = 0; i < count; ++i) {
        vertices[i].r = float((colour >> 16) & 0xFF);
        vertices[i].g = float((colour >> 8) & 0xFF);
        vertices[i].b = float(colour & 0xFF);
    }
    if (count == 3) {
        gliderasterizer::gl().grDrawLine(&vertices[0], &vertices[1]);
        gliderasterizer::gl().grDrawLine(&vertices[0], &vertices[2]);
        gliderasterizer::gl().grDrawLine(&vertices[1], &vertices[2]);
        return;
    }
    for (int i = 0; i < count; ++i)
        gliderasterizer::gl().grDrawLine(&vertices[i], &vertices[(i + 1) % count]);
}

// Sends converted vertices on one of three ways: drawn at once in a special fill mode, filed for
// later when stored is true, or drawn at once as normal. For stored polygons the vertices must
// already lie at store_[vertexStoreCount_], because filing them only moves that count past them.
void GlideRasterizer::emitConverted(int count, const RasterVertex* const* source, GrVertex* vertices, bool stored)
{
    if (fillMode() != 0) {
        if (!stateApplied_) {
            applyBucketState(0);
            stateApplied_ = true;
        }
        if (fillMode() == 2)
            drawEdges(count, vertices);
        else if (count == 3)
            gliderasterizer::gl().grDrawTriangle(&vertices[0], &vertices[1], &vertices[2]);
        else
            gliderasterizer::gl().grDrawPolygonVertexList(count, vertices);
        ++frameCounters.polygons;
        frameCounters.vertices += std::uint32_t(count);
        return;
    }
    if (stored) {
        // The smallest depth of the polygon is the one it is filed under.
        float nearest = source[0]->depth;
        for (int i = 1; i < count; ++i)
            nearest = std::min(nearest, source[i]->depth);
        // The count moves only when the polygon was really filed; otherwise the next one
        // overwrites the same vertices.
        if (fileTranslucent(count, vertices, nearest, BinRounding::Truncate))
            vertexStoreCount_ += count;
        frameCounters.vertices += std::uint32_t(count);
        return;
    }
    if (!stateApplied_) {
        applyBucketState(0);
        stateApplied_ = true;
    }
    if (count == 3)
        gliderasterizer::gl().grDrawTriangle(&vertices[0], &vertices[1], &vertices[2]);
    else
        gliderasterizer::gl().grDrawPolygonVertexList(count, vertices);
    ++frameCounters.polygons;
    frameCounters.vertices += std::uint32_t(count);
    // Overbright polygons are drawn a second time later, with the specular colour in place of the
    // diffuse one. If the batch list or the vertex store is full, only this second pass is left
    // out.
    if ((materialState() & StateOverbright) && secondStoreCount_ < OverbrightCount &&
        vertexStoreCount_ + count <= VertexStoreSize) {
        GrVertex* copy = &store_[std::size_t(vertexStoreCount_)];
        vertexStoreCount_ += count;
        for (int i = 0; i < count; ++i) {
            copy[i] = vertices[i];
            copy[i].r = source[i]->specularRed;
            copy[i].g = source[i]->specularGreen;
            copy[i].b = source[i]->specularBlue;
        }
        OverbrightBatch& batch = overbright_[std::size_t(secondStoreCount_++)];
        batch.vertexCount = count;
        batch.vertices = copy;
        // Batches are put at the head of the list, so the last one added is drawn first.
        batch.next = overbrightHead_;
        overbrightHead_ = &batch;
    }
}

void GlideRasterizer::emitTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, float alpha)
{
    if (asleep_ || !windowOpen_)
        return;
    const RasterVertex* source[3] = {&a, &b, &c};
    const bool translucent = isTranslucentState() && fillMode() == 0;
    // Opaque triangles pass through the scratch vertices, which the next call reuses. Translucent
    // ones are converted straight into the store, where they stay until their bin is drawn, and
    // are dropped whole when the store or the record list has no room.
    GrVertex* vertices = scratch_;
    if (translucent) {
        if (vertexStoreCount_ + 3 >= VertexStoreSize || translucentRecordsInUse() >= TranslucentRecordCount)
            return;
        vertices = &store_[std::size_t(vertexStoreCount_)];
    }
    for (int i = 0; i < 3; ++i) {
        vertices[i] = GrVertex{};
        convert(*source[i], alpha, true, vertices[i]);
    }
    emitConverted(3, source, vertices, translucent);
}

// Accepts 3 to MaxClipVertices vertices, the size of the local arrays. With project equal to 1 the
// input is in view space and is projected here; otherwise x and y are taken as screen positions.
void GlideRasterizer::emitPolygon(int count, const RasterVertex* input, float alpha, int project)
{
    if (asleep_ || !windowOpen_ || count < 3 || count > MaxClipVertices || !input)
        return;
    const bool translucent = isTranslucentState() && fillMode() == 0;
    GrVertex* vertices = scratch_;
    if (translucent) {
        if (vertexStoreCount_ + count >= VertexStoreSize || translucentRecordsInUse() >= TranslucentRecordCount)
            return;
        vertices = &store_[std::size_t(vertexStoreCount_)];
    }
    RasterVertex projected[MaxClipVertices];
    const RasterVertex* source[MaxClipVertices];
    for (int i = 0; i < count; ++i) {
        projected[i] = input[i];
        // Perspective projection with y pointing down the screen. With focal lengths of 320 and a
        // centre of (320, 240), the point x = 1, y = 1 at depth 4 lands at (400, 160). Points at
        // or behind the viewer are left as they are, since dividing by their depth makes no sense.
        if (project == 1 && view() && projected[i].depth > 0.0f) {
            const RasterView& v = *view();
            projected[i].x = v.focalX * input[i].x / input[i].depth + v.centreX;
            projected[i].y = v.centreY - v.focalY * input[i].y / input[i].depth;
        }
        // Points at the local copy, which is enough because emitConverted reads the source
        // vertices only during the call.
        source[i] = &projected[i];
        vertices[i] = GrVertex{};
        convert(projected[i], alpha, (materialState() & StateColour) != 0, vertices[i]);
    }
    emitConverted(count, source, vertices, translucent);
}

// The vertices must be an unbroken run of GrVertex, as they lie in the store. Counting the polygon
// is left to the caller, as flushOverbright does.
void GlideRasterizer::drawTriangleFan(int count, const void* vertices)
{
    // Nothing reaches a closed window.
    if (asleep_ || !windowOpen_ || !vertices || count < 3)
        return;
    gliderasterizer::gl().grDrawPolygonVertexList(count, static_cast<const GrVertex*>(vertices));
}

bool GlideRasterizer::screenPosition(const void* vertices, int index, float& x, float& y) const
{
    const GrVertex& v = static_cast<const GrVertex*>(vertices)[index];
    x = v.x;
    y = v.y;
    return true;
}

int GlideRasterizer::flush(int flags)
{
    // Translucent records left in the bins keep their vertices: the store is only reused once the
    // bins are empty.
    const int stored = vertexStoreCount_;
    Rasterizer::flush(flags);
    if (translucentRecordsInUse() > 0)
        vertexStoreCount_ = stored;
    return 0;
}

// Draws the waiting specular copies under one state set up for all of them. The list is emptied
// even when the window is closed, so no batch outlives the store contents it points to.
void GlideRasterizer::flushOverbright()
{
    if (!overbrightHead_)
        return;
    if (!asleep_ && windowOpen_) {
        applyBucketState(1);
        for (OverbrightBatch* batch = overbrightHead_; batch; batch = batch->next) {
            drawTriangleFan(batch->vertexCount, batch->vertices);
            ++frameCounters.polygons;
        }
    }
    overbrightHead_ = nullptr;
    secondStoreCount_ = 0;
}

// Draws a line at once, without the queue. The colour word holds alpha in its top byte, then red,
// green and blue.
void GlideRasterizer::emitLine(const Vector3& a, const Vector3& b, std::uint32_t colour)
{
    if (asleep_ || !windowOpen_)
        return;
    GrVertex ends[2];
    const Vector3* points[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // Screen-space line points are (x, depth, y).
        ends[i].x = std::trunc(points[i]->x * 16.0f) / 16.0f;
        ends[i].y = std::trunc(points[i]->z * 16.0f) / 16.0f;
        ends[i].z = points[i]->y;
        ends[i].oow = points[i]->y > 0.0f ? wScale_ / points[i]->y : 1.0f;
        ends[i].r = float((colour >> 16) & 0xFF);
        ends[i].g = float((colour >> 8) & 0xFF);
        ends[i].b = float(colour & 0xFF);
        ends[i].a = float(colour >> 24);
    }
    // Filtering is off for the line only; what setFiltering answers is handed back to it
    // afterwards.
    const bool filtered = textureCache_ ? textureCache_->setFiltering(false) : false;
    setColourCombine(2);
    gliderasterizer::gl().grDrawLine(&ends[0], &ends[1]);
    if (textureCache_)
        textureCache_->setFiltering(filtered);
}

void GlideRasterizer::flushLines()
{
    if (asleep_ || !windowOpen_ || lineCount_ == 0)
        return;
    if (textureCache_)
        textureCache_->setFiltering(false);
    setColourCombine(2);
    // Line i occupies the vertices 2i and 2i + 1 of the queue.
    for (int i = 0; i < lineCount_; ++i)
        gliderasterizer::gl().grDrawLine(&lineQueue_[std::size_t(2 * i)], &lineQueue_[std::size_t(2 * i + 1)]);
    lineCount_ = 0;
}

void GlideRasterizer::showFrame()
{
    if (asleep_ || !windowOpen_) {
        // Released bitmap ids are still worked off while nothing is shown, so they do not pile up
        // during a long sleep.
        if (textureSource_)
            textureSource_->flushReleasedIds();
        return;
    }
    gliderasterizer::gl().grBufferSwap(0);
    if (textureCache_)
        textureCache_->endFrame();
}

void GlideRasterizer::enableDepthBuffer(int mode)
{
    if (!asleep_ && gliderasterizer::gl().complete() && mode >= 0 && mode <= 2)
        gliderasterizer::gl().grDepthBufferMode(mode);
}

void GlideRasterizer::disableDepthBuffer()
{
    if (!asleep_ && gliderasterizer::gl().complete())
        gliderasterizer::gl().grDepthBufferMode(0);
}

// The card is called only on a change, so depthWrite_ must follow any mask set by other means.
void GlideRasterizer::setDepthWrite(bool on)
{
    if (asleep_ || !gliderasterizer::gl().complete() || on == depthWrite_)
        return;
    gliderasterizer::gl().grDepthMask(on ? 1 : 0);
    depthWrite_ = on;
}

void GlideRasterizer::setDepthCompare(int compare)
{
    if (!asleep_ && gliderasterizer::gl().complete() && compare >= 0 && compare <= 7)
        gliderasterizer::gl().grDepthBufferFunction(compare);
}

void GlideRasterizer::setTextureDetail(int detail)
{
    if (asleep_ || !gliderasterizer::gl().complete())
        return;
    textureDetail_ = std::clamp(detail, 0, 3);
    // The detail is fixed when a cache is made, so a change needs a new one. The old cache goes
    // first, and clearing stateApplied_ makes the next primitive fetch its texture from the new
    // one.
    textureCache_.reset();
    makeTextureCache();
    stateApplied_ = false;
}

void GlideRasterizer::setColourKey(bool on)
{
    if (((renderState_ & KeyBit) != 0) == on)
        return;
    gliderasterizer::gl().grChromakeyMode(on ? 1 : 0);
    renderState_ = (renderState_ & ~KeyBit) | (on ? KeyBit : 0);
}

// Value 2 takes the colour from the vertices alone, and 3 multiplies the texture by the vertex
// colour. The value has to fit in two bits, since only those are cleared in the state word before
// it is stored.
void GlideRasterizer::setColourCombine(std::uint32_t value)
{
    if (gliderasterizer::field(renderState_, ColourCombineShift, 3) == value)
        return;
    if (value == 2)
        gliderasterizer::gl().grColorCombine(1, 0, 0, 2, 0);
    else if (value == 3)
        gliderasterizer::gl().grColorCombine(3, 1, 0, 1, 0);
    renderState_ = (renderState_ & ~(3u << ColourCombineShift)) | value << ColourCombineShift;
}

void GlideRasterizer::setAlphaCombine(std::uint32_t value)
{
    if (gliderasterizer::field(renderState_, AlphaCombineShift, 3) == value)
        return;
    if (value == 1)
        gliderasterizer::gl().grAlphaCombine(1, 0, 0, 2, 0);
    else if (value == 2)
        gliderasterizer::gl().grAlphaCombine(3, 1, 0, 1, 0);
    renderState_ = (renderState_ & ~(3u << AlphaCombineShift)) | value << AlphaCombineShift;
}

// Values 1 and 2 add the source, weighted by its alpha, to the screen; 3 and 4 mix the two. A
// source of 200 with a quarter alpha over 100 gives 50 + 100 = 150 when added and 50 + 75 = 125
// when mixed.
void GlideRasterizer::setBlend(std::uint32_t value)
{
    if (gliderasterizer::field(renderState_, BlendShift, 7) == value)
        return;
    if (value == 1 || value == 2)
        gliderasterizer::gl().grAlphaBlendFunction(1, 4, 4, 0);
    else if (value == 3 || value == 4)
        gliderasterizer::gl().grAlphaBlendFunction(1, 5, 4, 0);
    renderState_ = (renderState_ & ~(7u << BlendShift)) | value << BlendShift;
}

void GlideRasterizer::setAlphaTest(bool on)
{
    if ((gliderasterizer::field(renderState_, AlphaTestShift, 1) != 0) == on)
        return;
    // When on, only pixels with an alpha above the reference of 0 pass; when off, all do.
    gliderasterizer::gl().grAlphaTestFunction(on ? 4 : 7);
    gliderasterizer::gl().grAlphaTestReferenceValue(0);
    renderState_ = (renderState_ & ~(1u << AlphaTestShift)) | (on ? 1u : 0u) << AlphaTestShift;
}

// Sets the card up for the current bucket. A pass other than 0 is the overbright one: plain vertex
// colours added to what is on screen, without key or alpha test, and with fog in its added mode.
// Pass 0 puts the fog mode back and derives the rest from the bucket's flags.
void GlideRasterizer::applyBucketState(int pass)
{
    if (asleep_ || !windowOpen_)
        return;
    if (pass != 0) {
        if (fogTable_)
            fogTable_->setFogMode(2);
        setColourKey(false);
        setAlphaTest(false);
        setColourCombine(2);
        setAlphaCombine(1);
        setBlend(1);
        return;
    }
    if (fogTable_)
        fogTable_->setFogMode(1);
    const MaterialBucket* bucket = currentBucket();
    if (!bucket)
        return;
    const std::uint32_t flags = bucket->flags;
    if ((flags & MaterialBucket::ColourKeyed) && !(flags & MaterialBucket::Texels16)) {
        // Texels of an 8-bit keyed texture use index 254 for the holes. That one palette entry is
        // loaded with the key colour on every unit and the same colour is set as the chroma key,
        // so exactly matching texels are not drawn.
        keyPalette_[254] = bucket->colourKey & 0xFFFFFF;
        for (int unit = 0; unit < textureUnits_; ++unit)
            gliderasterizer::gl().grTexDownloadTablePartial(unit, 2, keyPalette_.data(), 254, 254);
        gliderasterizer::gl().grChromakeyValue(bucket->colourKey & 0xFFFFFF);
        setColourKey(true);
    } else {
        setColourKey(false);
    }
    // A bitmap id of 0xFFFF means no texture, so both colour and alpha come from the vertices.
    if (bucket->bitmapId != 0xFFFF) {
        if (textureCache_)
            textureCache_->getTexture(*bucket);
        setAlphaCombine(2);
        // Texel format 3 is 8-bit alpha at either width: the colour is the vertex's alone.
        setColourCombine(bucket->texelFormat() == 3 ? 2 : 3);
    } else {
        setAlphaCombine(1);
        setColourCombine(2);
    }
    // Additive is tested first and so wins over the alpha case. In the alpha case, texels with no
    // alpha are rejected by the test before any blending.
    if (flags & MaterialBucket::Additive) {
        setBlend(2);
        setAlphaTest(false);
    } else if ((flags & MaterialBucket::Texels16) && (flags & 0x4)) {
        setAlphaTest(true);
        setBlend(4);
    } else {
        setBlend(3);
        setAlphaTest(false);
    }
}

bool GlideRasterizer::saveScreenshot(const char* fileName)
{
    if (asleep_ || !windowOpen_ || !fileName)
        return false;
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file)
        return false;
    const int width = screenWidth(), height = screenHeight();
    // An uncompressed 24-bit TGA header, with the size in low byte first order: a width of 640 is
    // stored as 128, 2. The last byte of 0 puts the origin at the bottom left, which is why the
    // rows below are written from the bottom up.
    const std::uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height),
                                     std::uint8_t(height >> 8), 24, 0};
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    std::vector<std::uint16_t> screen(std::size_t(width) * std::size_t(height));
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    ok = ok && gliderasterizer::gl().grLfbReadRegion(0, 0, 0, std::uint32_t(width), std::uint32_t(height), std::uint32_t(2 * width),
                                    screen.data());
    for (int y = height - 1; ok && y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint16_t p = screen[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            // The 5-6-5 pixel is spread into blue, green, red bytes by shifting, so white, 0xFFFF,
            // becomes 248, 252, 248.
            row[std::size_t(3 * x)] = std::uint8_t((p & 0x1F) << 3);
            row[std::size_t(3 * x + 1)] = std::uint8_t(((p >> 5) & 0x3F) << 2);
            row[std::size_t(3 * x + 2)] = std::uint8_t((p >> 11) << 3);
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    // fclose comes first so that the file is closed after a failure too; it can also report a
    // write error that was still buffered.
    return std::fclose(file) == 0 && ok;
}

// Copies the screen into a bitmap laid out as a header, one frame offset, a frame header of 20
// bytes, a table of row offsets and the 16-bit texels. It is empty while asleep or without a
// window.
std::vector<std::uint8_t> GlideRasterizer::captureScreen(bool backBuffer)
{
    if (asleep_ || !windowOpen_)
        return {};
    const int width = screenWidth();
    const int height = screenHeight();
    if (width <= 0 || height <= 0 || width > screenWidth() || height > screenHeight())
        return {};
    auto log2Ceil = [](int n) {
        int k = 0;
        while ((1 << k) < n)
            ++k;
        return std::uint32_t(k);
    };
    const std::size_t texels = 2 * std::size_t(width) * std::size_t(height);
    // The 44 bytes are 24 up to the frame plus its 20-byte header. A screen of 640 x 480 needs
    // 614400 + 1920 + 44 = 616364 bytes.
    std::vector<std::uint8_t> bitmap(texels + 4 * std::size_t(height) + 44, 0);
    // Writes the value lowest byte first, whatever the byte order of the machine.
    auto put = [&bitmap](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bitmap[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put(0, std::uint32_t(width));
    put(4, std::uint32_t(height));
    put(8, 0);  // mip levels
    put(12, 0); // flags
    // The sizes are stored as powers of two rounded up: 640 x 480 gives 10 and 9.
    put(16, 1 | log2Ceil(width) << 12 | log2Ceil(height) << 16);
    put(20, 24);
    // One frame entry, then the frame at 24.
    const std::size_t frame = 24;
    put(frame, 0x60000400u);
    put(frame + 4, std::uint32_t(width));
    put(frame + 8, std::uint32_t(height));
    const std::size_t rows = frame + 20;
    // Row offsets count from the start of the frame, not of the bitmap. At 640 x 480 row 0 is at
    // 20 + 1920 = 1940 and row 1 at 3220.
    for (int y = 0; y < height; ++y)
        put(rows + 4 * std::size_t(y), std::uint32_t(20 + 4 * height + y * 2 * width));
    gliderasterizer::gl().grLfbReadRegion(backBuffer ? 1 : 0, 0, 0, std::uint32_t(width), std::uint32_t(height),
                         std::uint32_t(2 * width), bitmap.data() + rows + 4 * std::size_t(height));
    return bitmap;
}

// Plots an 8-bit texture one point per texel, with texel (x, y) at screen position (x, y). The
// texels must hold the full width times height; sides above 256 are refused.
void GlideRasterizer::drawTexturePoints(const std::uint8_t* texels, int log2Width, int log2Height)
{
    if (asleep_ || !windowOpen_ || !texels || log2Width < 0 || log2Height < 0 || log2Width > 8 || log2Height > 8)
        return;
    const int width = 1 << log2Width, height = 1 << log2Height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = gamePalette_[texels[y * width + x]] & 0xFFFFFF;
            gliderasterizer::gl().grConstantColorValue(colour);
            GrVertex point;
            point.x = float(x);
            point.y = float(y);
            point.oow = 1.0f;
            point.r = float(colour >> 16);
            point.g = float((colour >> 8) & 0xFF);
            point.b = float(colour & 0xFF);
            point.a = 255.0f;
            gliderasterizer::gl().grDrawPoint(&point);
        }
}

void GlideRasterizer::Sleep()
{
    if (asleep_ || !gliderasterizer::gl().complete())
        return;
    // What waits in the bins and the overbright list is dropped with the window.
    asleep_ = true;
    Rasterizer::flush(FlushTranslucentList);
    vertexStoreCount_ = 0;
    textureCache_.reset();
    // The card's state is read before the window closes, so that Wake can put it back into the new
    // one.
    gliderasterizer::gl().grGlideGetState(&savedState_);
    if (windowOpen_)
        gliderasterizer::gl().grSstWinClose();
    windowOpen_ = false;
    if (fogTable_)
        fogTable_->suspendFog();
}

void GlideRasterizer::Wake()
{
    if (!asleep_)
        return;
    // Cleared first, because setDisplayMode does nothing while the rasterizer is asleep.
    asleep_ = false;
    if (fogTable_)
        fogTable_->resumeFog();
    setDisplayMode(screenWidth(), screenHeight(), screenDepth());
    if (!makeTextureCache())
        return;
    // Comes after setDisplayMode, whose defaults would otherwise overwrite the restored state.
    gliderasterizer::gl().grGlideSetState(&savedState_);
    gliderasterizer::gl().grChromakeyMode((renderState_ & KeyBit) ? 1 : 0);
    gliderasterizer::gl().grAlphaTestFunction(gliderasterizer::field(renderState_, AlphaTestShift, 1) ? 4 : 7);
    const std::uint32_t word = renderState_;
    // Zeroed so that the setters below do not skip values the word already holds. The whole word
    // is put back afterwards, which also restores the key and alpha test bits sent directly above.
    renderState_ = 0;
    if (gliderasterizer::field(word, ColourCombineShift, 3))
        setColourCombine(gliderasterizer::field(word, ColourCombineShift, 3));
    if (gliderasterizer::field(word, AlphaCombineShift, 3))
        setAlphaCombine(gliderasterizer::field(word, AlphaCombineShift, 3));
    if (gliderasterizer::field(word, BlendShift, 7))
        setBlend(gliderasterizer::field(word, BlendShift, 7));
    renderState_ = word;
    stateApplied_ = false;
}
