/*
 * Carries out Glide calls on OpenGL for a simulated board. The state setters only record values in
 * the board's DrawState; draw converts vertices and gathers them in a batch, and flushBatch turns
 * the batch and its saved state into OpenGL calls. Texture downloads go to plain memory per TMU
 * and are decoded into OpenGL textures when a primitive first needs them. grGlideInit has to come
 * before grSstWinOpen, which needs the core, and nothing is drawn until a window is open. Whatever
 * changes the targets or deletes a texture flushes the batch first.
 */
#include "platform/gfx/Glide.h"

#include "platform/gfx/detail/GlCore.h"
#include "platform/gfx/detail/GlideBoard.h"
#include "platform/gfx/detail/GlideTexels.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace gfx::glide {

using namespace sim;

namespace {

void flushBatch(Board& b);

// Held to 1..3 because per-unit loops here walk three units: a setting of 0 still gives one unit,
// and 5 gives three.
int tmuCount()
{
    return std::clamp(hardware().tmuCount, 1, 3);
}

bool validTmu(int tmu)
{
    return tmu >= 0 && tmu < tmuCount();
}

// Needs the core's context to be current; in grGlideShutdown releaseWindow has seen to that.
void deleteTextures(Tmu& t)
{
    for (Decoded& d : t.decoded)
        if (d.texture)
            glDeleteTextures(1, &d.texture);
    t.decoded.clear();
}

void releaseWindow(Board& b)
{
    if (!b.core)
        return;
    // Has to run while the window still counts as open and the targets exist, or flushBatch would
    // return without drawing.
    flushBatch(b);
    b.core->makeCurrent();
    for (GLuint& c : b.colour) {
        // The core hears of it before the name is deleted, since OpenGL may give the same number
        // to a later texture.
        b.core->forgetTexture(c);
        glDeleteTextures(1, &c);
        c = 0;
    }
    b.core->forgetTexture(b.depth);
    glDeleteTextures(1, &b.depth);
    b.depth = 0;
    b.open = false;
    b.shown = 0;
    b.width = b.height = 0;
}

GLuint makeTarget(GLenum internal, GLenum format, GLenum type, int w, int h)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), w, h, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Only level 0 exists, so the level range ends there and the texture is complete under any
    // filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return t;
}

// The codes work as bits: 1 is less, 2 equal, 4 greater. So 3 = 1 + 2 gives GL_LEQUAL and 5 = 1 +
// 4 gives GL_NOTEQUAL. The mask keeps the index inside the table.
GLenum glCompare(std::uint32_t f)
{
    static const GLenum map[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return map[f & 7];
}

// Codes 2 and 6 mean the colour of the other side: the destination's as a source factor, the
// source's as a destination factor. An unlisted code counts as one.
GLenum glBlendFactor(std::uint32_t f, bool dest)
{
    switch (f) {
    case 0: return GL_ZERO;
    case 1: return GL_SRC_ALPHA;
    case 2: return dest ? GL_SRC_COLOR : GL_DST_COLOR;
    case 3: return GL_DST_ALPHA;
    case 4: return GL_ONE;
    case 5: return GL_ONE_MINUS_SRC_ALPHA;
    case 6: return dest ? GL_ONE_MINUS_SRC_COLOR : GL_ONE_MINUS_DST_COLOR;
    case 7: return GL_ONE_MINUS_DST_ALPHA;
    default: return GL_ONE;
    }
}

// The TMU whose texture reaches the output: down the chain from TMU 0 while a unit passes its
// upstream neighbour's texture on (combine function "other").
int outputTmu(const DrawState& s)
{
    // With two units and texCombine[0] == 2 the answer is 1; the last unit ends the walk whatever
    // its function. One texture per primitive is drawn, the one of this unit.
    int u = 0;
    while (u + 1 < tmuCount() && s.texCombine[u] == 2)
        ++u;
    return u;
}

// The decoded texture of the TMU's source, decoding it when the bytes, palette or key changed.
const Decoded* sourceTexture(Board& b, int u)
{
    // The pointer returned points into t.decoded, so it holds only until that vector next changes.
    // The caller must have made the context current.
    Tmu& t = b.tmu[u];
    if (!t.source.set)
        return nullptr;
    const GrTexInfo& info = t.source.info;
    const bool keyed = b.state.chromaMode != 0;
    // Formats without a palette take version 0, so a palette download does not make their
    // decodings stale.
    const std::uint32_t version = info.format == kTexPalette8 ? t.paletteVersion : 0;
    const std::uint32_t bytes =
        detail::glideMipChainBytes(info.smallLod, info.largeLod, info.aspectRatio, info.format);
    // Added in 64 bits, so an address near the top of the 32-bit range cannot wrap round and pass
    // the test.
    if (t.source.address + std::uint64_t(bytes) > t.memory.size())
        return nullptr;
    for (Decoded& d : t.decoded)
        if (d.start == t.source.address && d.format == info.format && d.lod == info.largeLod &&
            d.aspect == info.aspectRatio) {
            // The key value counts only while keying is on; with it off, a changed key leaves the
            // decoding usable.
            if (d.paletteVersion == version && d.keyed == keyed && (!keyed || d.key == b.state.chromaValue))
                return &d;
            // Waiting primitives may still use the stale texture, so they are drawn before it is
            // deleted.
            flushBatch(b);
            glDeleteTextures(1, &d.texture);
            // The last entry fills the gap, as the order of the vector carries no meaning. The
            // fresh decoding is appended below.
            d = t.decoded.back();
            t.decoded.pop_back();
            break;
        }
    Decoded d;
    d.start = t.source.address;
    d.end = t.source.address + bytes;
    d.format = info.format;
    d.lod = info.largeLod;
    d.aspect = info.aspectRatio;
    d.paletteVersion = version;
    d.keyed = keyed;
    d.key = b.state.chromaValue;
    detail::glideLevelSize(info.largeLod, info.aspectRatio, d.width, d.height);
    glGenTextures(1, &d.texture);
    glBindTexture(GL_TEXTURE_2D, d.texture);
    // Every level of the chain, each starting at a multiple of 8 bytes as the download put it.
    std::vector<std::uint8_t> rgba;
    std::uint32_t at = d.start;
    d.levels = 0;
    // Larger lod numbers are smaller levels, so largeLod becomes OpenGL level 0 and the loop
    // counts on from there.
    for (int lod = info.largeLod; lod <= std::min(8, info.smallLod); ++lod, ++d.levels) {
        int w = 0, h = 0;
        detail::glideLevelSize(lod, info.aspectRatio, w, h);
        detail::glideDecode(t.memory.data() + at, w, h, d.format, t.palette, keyed, d.key, rgba);
        glTexImage2D(GL_TEXTURE_2D, d.levels, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Rounds up to 8: a level of 4 bytes advances by 8, one of 64 by 64. It must match the
        // step in grTexDownloadMipMap.
        at += (std::uint32_t(w * h * detail::glideBytesPerTexel(d.format)) + 7u) & ~7u;
    }
    // A chain that stops before 1 by 1 would be incomplete for mipmap filters without this limit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(0, d.levels - 1));
    t.decoded.push_back(d);
    return &t.decoded.back();
}

// A combine unit in the drawing program's stage terms: operation and its two arguments.
void stageOf(const std::uint32_t* c, GLint& op, GLint& arg1, GLint& arg2)
{
    // Arguments: 0 iterated (the vertex), 2 texture; a constant local is put into the vertex.
    const GLint local = 0;
    const GLint other = c[3] == 1 ? 2 : 0;
    arg1 = local;
    arg2 = other;
    // Operation 2 passes arg1 on alone. For function 3 with factor 1 and a textured other, the
    // result is operation 4 on texture and vertex, so the texel is scaled by the vertex value;
    // factor 0 gives zero and factor 8 the unscaled other.
    switch (c[0]) {
    case 0: op = 2; arg1 = 16 | 5; break; // zero: one minus one
    case 1: op = 2; break;                // local
    case 2: op = 2; arg1 = other; break;  // local alpha
    case 3:                               // scale other by the factor
        if (c[1] == 0) { op = 2; arg1 = 16 | 5; }
        else if (c[1] == 8) { op = 2; arg1 = other; }
        else { op = 4; arg1 = other; arg2 = local; }
        break;
    default: op = 2; arg1 = other; break;
    }
}

// Brings a value into byte range before it is rounded and narrowed; 300 would otherwise wrap to
// 44.
float clamp255(float v)
{
    return std::clamp(v, 0.0f, 255.0f);
}

// The fog amount (0..255) of a vertex from the fog table by its W.
float fogAmount(const Board& b, float oow)
{
    // The W of each entry, rising: entry i stands at 2^(i/4 + 3) / (8 - i % 4).
    static const std::array<float, 64> wOf = [] {
        std::array<float, 64> table{};
        // Entry 0 is 8/8 = 1, entry 3 is 8/5 = 1.6, entry 4 is 16/8 = 2 and entry 63 is 2^18/5 =
        // 52428.8. The strict rise is what the binary search needs, and it keeps w1 - w0 above
        // zero.
        for (int i = 0; i < 64; ++i)
            table[std::size_t(i)] = std::ldexp(1.0f, (i >> 2) + 3) / float(8 - (i & 3));
        return table;
    }();
    // The vertex carries 1/W. Zero or a negative value becomes W 0 and so takes the first entry.
    const float w = oow > 0.0f ? 1.0f / oow : 0.0f;
    if (w <= wOf[0])
        return b.fogTable[0];
    // The first entry beyond w; the value lies between it and the one before.
    const auto above = std::upper_bound(wOf.begin() + 1, wOf.end(), w);
    if (above == wOf.end())
        return b.fogTable[63];
    // The search began at entry 1, so this index is never below 0, and the return above keeps i +
    // 1 within the table.
    const std::size_t i = std::size_t(above - wOf.begin()) - 1;
    const float w0 = wOf[i], w1 = wOf[i + 1];
    // For W 1.5 the neighbours are entry 2 (1.333) and entry 3 (1.6), and the fraction is 0.625;
    // table values 10 and 18 then give 15.
    return float(b.fogTable[i]) + (float(b.fogTable[i + 1]) - float(b.fogTable[i])) * (w - w0) / (w1 - w0);
}

// Hands the waiting primitives to OpenGL under the state they were drawn with.
void flushBatch(Board& b)
{
    Batch& batch = b.batch;
    if (batch.vertices.empty() || !b.open || !b.core)
        return;
    const detail::DriverScope driver;
    b.core->makeCurrent();
    // The batch's own copy, not b.state, which the setters may have changed since the primitives
    // were queued.
    const DrawState& s = batch.state;
    const int u = batch.tmu;
    // The low byte is the mode; kFogAdd2 is a modifier tested separately below.
    const bool fog = (s.fogMode & 0xFF) == kFogWithTable;
    // The target not being shown. It is picked at flush time, so the batch must be empty before
    // front changes.
    b.core->bindDrawTarget(b.colour[1 - b.front], b.depth);
    glViewport(0, 0, b.width, b.height);
    glDisable(GL_SCISSOR_TEST);
    if (s.depthMode != 0) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCompare(s.depthFunction));
        glDepthMask(s.depthMask ? GL_TRUE : GL_FALSE);
    } else {
        // With the depth test off OpenGL writes no depth either, so the depth mask need not be set
        // here.
        glDisable(GL_DEPTH_TEST);
    }
    // Blending stays on throughout; factors one and zero amount to a plain overwrite.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(glBlendFactor(s.blend[0], false), glBlendFactor(s.blend[1], true),
                        glBlendFactor(s.blend[2], false), glBlendFactor(s.blend[3], true));
    detail::DrawUniforms values;
    detail::PixelStates& ps = values.states;
    ps.hasTex[0] = batch.texture ? 1 : 0;
    ps.colorOp[0] = ps.alphaOp[0] = 2;
    ps.colorOp[1] = ps.alphaOp[1] = 1;
    stageOf(s.colourCombine, ps.colorOp[0], ps.colorArg1[0], ps.colorArg2[0]);
    stageOf(s.alphaCombine, ps.alphaOp[0], ps.alphaArg1[0], ps.alphaArg2[0]);
    glActiveTexture(GL_TEXTURE0);
    // A sampler object overrides the texture's own filter and wrap settings, so one decoded
    // texture can serve under different modes.
    const GLuint sampler = b.core->sampler(0);
    glBindSampler(0, sampler);
    if (batch.texture) {
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        ps.keyed[0] = batch.keyed;
        ps.keyOpaque[0] = batch.keyOpaque;
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, s.clampS[u] ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, s.clampT[u] ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        const GLint filter = s.filter[u] ? GL_LINEAR : GL_NEAREST;
        GLint minFilter = filter;
        // Mipmap filters are chosen only when more than one level was decoded. Both take the
        // nearest level; they differ in filtering within it.
        if (s.mipMode[u] != 0 && batch.levels > 1)
            minFilter = s.filter[u] ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    } else {
        glBindTexture(GL_TEXTURE_2D, b.core->whiteTexture());
    }
    // The states fixed into the program, so the pixels do not branch on them.
    ps.alphaTest = s.alphaFunction != 7;
    ps.alphaFunc = GLint(s.alphaFunction + 1);
    ps.colorKey = s.chromaMode != 0;
    ps.fog = fog;
    values.target[0] = float(b.width);
    values.target[1] = float(b.height);
    values.wRange[0] = 0.0f;
    values.wRange[1] = 65535.0f;
    values.alphaRef = GLint(s.alphaRef);
    // With kFogAdd2 the fog colour is black, so fogging darkens a pixel without adding a colour of
    // its own.
    const std::uint32_t fogColour = (s.fogMode & kFogAdd2) ? 0u : s.fogColour;
    values.fogColor[0] = float((fogColour >> 16) & 0xFF) / 255.0f;
    values.fogColor[1] = float((fogColour >> 8) & 0xFF) / 255.0f;
    values.fogColor[2] = float(fogColour & 0xFF) / 255.0f;
    b.core->useProgram(s.depthMode == 2, values);
    glBindVertexArray(b.core->vertexArray());
    // The vertices land somewhere in a shared stream; the index returned is where this batch
    // begins.
    const GLint first = b.core->streamVertices(batch.vertices.data(), batch.vertices.size());
    glDrawArrays(batch.mode, first, GLsizei(batch.vertices.size()));
    // Keeps the vector's capacity, so the next batch can fill it without allocating again.
    batch.vertices.clear();
}

// Converts the primitive and adds it to the waiting batch, which is drawn first when the state,
// texture or kind of primitive differs. Fans become triangles.
void draw(GLenum mode, const GrVertex* const* vertices, int count)
{
    Board& b = board();
    if (!b.open || count <= 0 || !b.core)
        return;
    const detail::DriverScope driver;
    b.core->makeCurrent();
    const DrawState& s = b.state;
    const int u = outputTmu(s);
    // A texture is needed when either combine unit takes it as its other input, or when the colour
    // unit scales by factor 4. Otherwise nothing is looked up or decoded.
    const bool textured = s.colourCombine[3] == 1 || s.alphaCombine[3] == 1 ||
                          (s.colourCombine[0] >= 3 && s.colourCombine[1] == 4);
    // May flush the batch and reorder the decodings, so it comes before the batch is examined. A
    // null result draws the primitive untextured.
    const Decoded* tex = textured ? sourceTexture(b, u) : nullptr;
    // Glide coordinates run to 256 along the longer side whatever the texture's size: a 64 by 32
    // texture has sMax 256 and tMax 128.
    float sMax = 256, tMax = 256;
    if (tex) {
        const int longSide = std::max(tex->width, tex->height);
        sMax = 256.0f * float(tex->width) / float(longSide);
        tMax = 256.0f * float(tex->height) / float(longSide);
    }
    const bool fog = (s.fogMode & 0xFF) == kFogWithTable;
    const bool constantLocal = s.colourCombine[2] == 1;
    // Primitives of up to 64 vertices are converted on the stack; larger ones use the vector.
    GlVertex converted[64];
    std::vector<GlVertex> many;
    GlVertex* out = converted;
    if (count > 64) {
        many.resize(static_cast<std::size_t>(count));
        out = many.data();
    }
    for (int i = 0; i < count; ++i) {
        const GrVertex& g = *vertices[i];
        GlVertex& o = out[i];
        o.x = g.x;
        o.y = g.y;
        o.z = g.z;
        // A vertex without a positive 1/W is drawn as if W were 1.
        o.rhw = g.oow > 0.0f ? g.oow : 1.0f;
        float r = g.r, gr = g.g, bl = g.b;
        if (constantLocal) {
            r = float((s.constantColour >> 16) & 0xFF);
            gr = float((s.constantColour >> 8) & 0xFF);
            bl = float(s.constantColour & 0xFF);
        }
        // The bytes are stored blue, green, red, alpha.
        o.diffuse[0] = std::uint8_t(std::lround(clamp255(bl)));
        o.diffuse[1] = std::uint8_t(std::lround(clamp255(gr)));
        o.diffuse[2] = std::uint8_t(std::lround(clamp255(r)));
        o.diffuse[3] = std::uint8_t(std::lround(clamp255(g.a)));
        o.specular[0] = o.specular[1] = o.specular[2] = 0;
        // Specular alpha carries what remains of the pixel after fog: 255 is no fog, and an amount
        // of 200 is stored as 55.
        o.specular[3] = std::uint8_t(255 - std::lround(fog ? fogAmount(b, g.oow) : 0.0f));
        // Unit 2 shares the coordinates of unit 1.
        const GrTmuVertex& t = g.tmuvtx[std::min(u, 1)];
        const float oow = t.oow != 0.0f ? t.oow : 1.0f;
        // sow is s times 1/W, so dividing by oow gives s back: sow 32 with oow 0.25 is 128, and
        // over an sMax of 256 that is 0.5.
        o.u = t.sow / oow / sMax;
        o.v = t.tow / oow / tMax;
    }
    // Separate triangles can be joined in one draw call, so successive polygons and triangles
    // share a batch.
    const GLenum batchMode = mode == GL_TRIANGLE_FAN ? GL_TRIANGLES : mode;
    const GLuint texture = tex ? tex->texture : 0;
    Batch& batch = b.batch;
    // The states are compared byte for byte. Any changed setting splits the batch, even one this
    // primitive does not use, and for that reason the setters need no flush of their own.
    if (!batch.vertices.empty() &&
        (batch.mode != batchMode || batch.texture != texture || batch.tmu != u ||
         std::memcmp(&batch.state, &s, sizeof s) != 0))
        flushBatch(b);
    // Empty either from the start or because flushBatch has just drawn it; only then may the batch
    // take on a new state.
    if (batch.vertices.empty()) {
        batch.mode = batchMode;
        batch.state = s;
        batch.tmu = u;
        batch.texture = texture;
        batch.levels = tex ? tex->levels : 0;
        batch.keyed = tex && tex->keyed;
        const int f = tex ? tex->format : 0;
        batch.keyOpaque = !(f == kTexAlpha8 || f == kTexAlphaIntensity44 || f == kTexArgb1555 ||
                            f == kTexArgb4444 || f == kTexAlphaIntensity88);
    }
    if (mode == GL_TRIANGLE_FAN) {
        // Corners 0 1 2 3 become triangles 0 1 2 and 0 2 3; n corners give n - 2 triangles.
        for (int i = 1; i + 1 < count; ++i) {
            batch.vertices.push_back(out[0]);
            batch.vertices.push_back(out[i]);
            batch.vertices.push_back(out[i + 1]);
        }
    } else {
        batch.vertices.insert(batch.vertices.end(), out, out + count);
    }
}

} // namespace

namespace sim {

// Lets code outside the unnamed namespace have the waiting primitives drawn.
void flushPending(Board& b)
{
    flushBatch(b);
}

} // namespace sim

// Returned by reference, so changes to the settings are seen by later calls. The TMU memory itself
// is sized in grGlideInit.
Hardware& hardware()
{
    static Hardware h;
    return h;
}

// The code is the index into the table: 7 gives 640 by 480. A code outside 0..15 returns false and
// leaves width and height untouched.
bool resolutionSize(int code, int& width, int& height)
{
    static const int sizes[16][2] = {{320, 200}, {320, 240},  {400, 256},  {512, 384},   {640, 200},   {640, 350},
                                     {640, 400}, {640, 480},  {800, 600},  {960, 720},   {856, 480},   {512, 256},
                                     {1024, 768}, {1280, 1024}, {1600, 1200}, {400, 300}};
    if (code < 0 || code > 15)
        return false;
    width = sizes[code][0];
    height = sizes[code][1];
    return true;
}

// Succeeds even with no board and then reports a count of 0, unlike grSstQueryHardware, which
// fails.
int grSstQueryBoards(GrHwConfiguration* config)
{
    if (!config)
        return 0;
    config->numSst = std::max(0, hardware().boards);
    return 1;
}

int grSstQueryHardware(GrHwConfiguration* config)
{
    if (!config || hardware().boards <= 0)
        return 0;
    config->numSst = hardware().boards;
    config->nTexelfx = tmuCount();
    // Whole megabytes: 2097152 bytes shift down to 2. Units beyond the count report 0.
    for (int u = 0; u < 3; ++u)
        config->tmuConfig[u].tmuRam = u < tmuCount() ? int(hardware().tmuMemory >> 20) : 0;
    return 1;
}

void grGlideInit()
{
    Board& b = board();
    // A repeated call keeps the existing core, while the TMU memory is zeroed and the sources are
    // unset each time. If no core can be made, grSstWinOpen later answers 0.
    if (!b.core)
        b.core = detail::GlCore::create();
    for (int u = 0; u < 3; ++u) {
        b.tmu[u].memory.assign(u < tmuCount() ? hardware().tmuMemory : 0, 0);
        b.tmu[u].source = Source{};
    }
}

void grGlideShutdown()
{
    Board& b = board();
    if (b.core) {
        const detail::DriverScope driver;
        // Goes first because it draws what is waiting and makes the context current, which the
        // deletions after it need; the core is let go last.
        releaseWindow(b);
        b.ramp.release();
        for (Tmu& t : b.tmu) {
            deleteTextures(t);
            t.memory.clear();
            // clear() alone keeps the allocation, and this asks for it to be given back.
            t.memory.shrink_to_fit();
        }
    }
    b.core.reset();
    b.state = DrawState{};
}

void grSstSelect(int) {}

int grSstWinOpen(std::uintptr_t window, int resolution, int, int, int, int, int)
{
    Board& b = board();
    int w = 0, h = 0;
    // All refusals come before releaseWindow, so a failed open leaves an already open window as it
    // was.
    if (!b.core || hardware().failWinOpen || !resolutionSize(resolution, w, h))
        return 0;
    const detail::DriverScope driver;
    releaseWindow(b);
    // Without a window handle the picture goes to the active window.
    win::HWND present = reinterpret_cast<win::HWND>(window);
    b.core->setPresentWindow(present ? present : win::getActiveWindow());
    b.core->makeCurrent();
    b.colour[0] = makeTarget(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h);
    b.colour[1] = makeTarget(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w, h);
    b.depth = makeTarget(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT, w, h);
    b.width = w;
    b.height = h;
    // With target 0 in front, drawing starts in target 1.
    b.front = 0;
    b.open = true;
    return 1;
}

// The core, the TMU memory and the decoded textures stay, so a window opened later can use them
// without new downloads.
void grSstWinClose()
{
    const detail::DriverScope driver;
    releaseWindow(board());
}

int grSstControl(std::uint32_t)
{
    return board().open ? 1 : 0;
}

void grChromakeyMode(int mode) { board().state.chromaMode = mode ? 1 : 0; }
// Drops the top byte so that it cannot make equal keys differ. A new key takes effect at the next
// textured draw, where sourceTexture decodes again if keying is on.
void grChromakeyValue(std::uint32_t colour) { board().state.chromaValue = colour & 0xFFFFFF; }

// Slots 0 and 1 are the colour factors, 2 and 3 the alpha factors, in the order flushBatch reads
// them.
void grAlphaBlendFunction(int rgbSource, int rgbDest, int alphaSource, int alphaDest)
{
    std::uint32_t* b = board().state.blend;
    b[0] = std::uint32_t(rgbSource);
    b[1] = std::uint32_t(rgbDest);
    b[2] = std::uint32_t(alphaSource);
    b[3] = std::uint32_t(alphaDest);
}

void grAlphaCombine(int function, int factor, int local, int other, int invert)
{
    std::uint32_t* c = board().state.alphaCombine;
    c[0] = std::uint32_t(function), c[1] = std::uint32_t(factor), c[2] = std::uint32_t(local);
    c[3] = std::uint32_t(other), c[4] = std::uint32_t(invert);
}

void grAlphaTestFunction(int function) { board().state.alphaFunction = std::uint32_t(function) & 7; }
void grAlphaTestReferenceValue(std::uint8_t value) { board().state.alphaRef = value; }

// Slots hold function, factor, local, other and invert; stageOf and draw read them by these
// positions, as they do for the alpha unit.
void grColorCombine(int function, int factor, int local, int other, int invert)
{
    std::uint32_t* c = board().state.colourCombine;
    c[0] = std::uint32_t(function), c[1] = std::uint32_t(factor), c[2] = std::uint32_t(local);
    c[3] = std::uint32_t(other), c[4] = std::uint32_t(invert);
}

void grTexDownloadTable(int tmu, int type, const void* data)
{
    grTexDownloadTablePartial(tmu, type, data, 0, 255);
}

void grTexDownloadTablePartial(int tmu, int, const void* data, int start, int end)
{
    if (!validTmu(tmu) || !data)
        return;
    Tmu& t = board().tmu[tmu];
    const auto* entries = static_cast<const std::uint32_t*>(data);
    start = std::clamp(start, 0, 255);
    end = std::clamp(end, 0, 255);
    bool changed = false;
    for (int i = start; i <= end; ++i) {
        // The version rises only on a real difference, so sending the same palette again causes no
        // new decoding.
        changed = changed || t.palette[i] != entries[i];
        t.palette[i] = entries[i];
    }
    if (changed)
        ++t.paletteVersion;
}

void grTexCombineFunction(int tmu, int function)
{
    if (validTmu(tmu))
        board().state.texCombine[tmu] = std::uint32_t(function);
}

void grTexClampMode(int tmu, int sClamp, int tClamp)
{
    if (!validTmu(tmu))
        return;
    board().state.clampS[tmu] = sClamp ? 1 : 0;
    board().state.clampT[tmu] = tClamp ? 1 : 0;
}

// One setting serves both minification and magnification in flushBatch.
void grTexFilterMode(int tmu, int minFilter, int)
{
    if (validTmu(tmu))
        board().state.filter[tmu] = minFilter ? 1 : 0;
}

void grTexMipMapMode(int tmu, int mode, int)
{
    if (validTmu(tmu))
        board().state.mipMode[tmu] = std::uint32_t(mode);
}
void grTexLodBiasValue(int, float) {}

// Addresses are offsets into the unit's memory, so they begin at 0.
std::uint32_t grTexMinAddress(int)
{
    return 0;
}

std::uint32_t grTexMaxAddress(int tmu)
{
    // The last address at which the smallest texture (8 bytes) still fits.
    return validTmu(tmu) ? hardware().tmuMemory - 8 : 0;
}

std::uint32_t grTexCalcMemRequired(int smallLod, int largeLod, int aspect, int format)
{
    return detail::glideMipChainBytes(smallLod, largeLod, aspect, format);
}

std::uint32_t grTexTextureMemRequired(std::uint32_t, const GrTexInfo* info)
{
    return info ? detail::glideMipChainBytes(info->smallLod, info->largeLod, info->aspectRatio, info->format) : 0;
}

// Only notes where the texture lies; range check and decoding wait until a primitive uses it.
void grTexSource(int tmu, std::uint32_t address, std::uint32_t, const GrTexInfo* info)
{
    if (!validTmu(tmu) || !info)
        return;
    Source& s = board().tmu[tmu].source;
    s.set = true;
    s.address = address;
    s.info = *info;
    // The caller's pointer is not kept, as the texels are read from TMU memory.
    s.info.data = nullptr;
}

void grTexDownloadMipMap(int tmu, std::uint32_t address, std::uint32_t, const GrTexInfo* info)
{
    if (!validTmu(tmu) || !info || !info->data)
        return;
    Board& b = board();
    Tmu& t = b.tmu[tmu];
    const std::uint32_t bytes = grTexTextureMemRequired(3, info);
    // A download that does not fit is refused whole, before a byte is written. The 64-bit sum
    // cannot wrap.
    if (address + std::uint64_t(bytes) > t.memory.size())
        return;
    // The texels of the levels lie packed in the source; in TMU memory each level starts at a
    // multiple of 8 bytes.
    const auto* src = static_cast<const std::uint8_t*>(info->data);
    std::uint32_t at = address;
    for (int lod = info->largeLod; lod <= info->smallLod; ++lod) {
        int w = 0, h = 0;
        detail::glideLevelSize(lod, info->aspectRatio, w, h);
        const std::size_t n = std::size_t(w) * h * std::size_t(detail::glideBytesPerTexel(info->format));
        std::memcpy(t.memory.data() + at, src, n);
        // Source and destination advance differently: a level of 4 bytes moves src by 4 and at by
        // 8.
        src += n;
        at += std::uint32_t((n + 7) & ~std::size_t(7));
    }
    if (!b.core)
        return;
    const detail::DriverScope driver;
    // Waiting primitives may use a texture deleted below. They still show the old texels, because
    // the decoded textures are copies that the write to memory did not touch.
    flushBatch(b);
    b.core->makeCurrent();
    const std::uint32_t end = address + bytes;
    for (std::size_t i = 0; i < t.decoded.size();) {
        // Both ranges exclude their end, so a download to 64..128 leaves a decoding of 0..64
        // alone.
        if (t.decoded[i].start < end && address < t.decoded[i].end) {
            glDeleteTextures(1, &t.decoded[i].texture);
            // The last entry moves into slot i, so i stays put and that entry is tested next.
            t.decoded[i] = t.decoded.back();
            t.decoded.pop_back();
        } else {
            ++i;
        }
    }
}

void grGammaCorrectionValue(float gamma)
{
    Board& b = board();
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(gamma > 0.0f) || !std::isfinite(gamma))
        return;
    b.gamma = gamma;
    b.ramp.setGamma(gamma);
}

void grBufferSwap(int)
{
    Board& b = board();
    // Must precede the change of front, because flushBatch draws into the target that is not in
    // front.
    flushBatch(b);
    if (!b.open)
        return;
    b.front = 1 - b.front;
    const detail::DriverScope driver;
    GLuint shown = b.colour[b.front];
    if (!b.ramp.identity()) {
        b.core->makeCurrent();
        // When the ramp yields no texture, the uncorrected picture is shown.
        if (const GLuint corrected = b.ramp.apply(shown, b.width, b.height))
            shown = corrected;
    }
    b.shown = shown;
    // Never paced: its one caller swaps without waiting for the retrace.
    b.core->present(shown, b.width, b.height, false);
}

void grBufferClear(std::uint32_t colour, std::uint8_t alpha, std::uint16_t depth)
{
    Board& b = board();
    // Primitives queued before the clear have to be drawn before it, or they would appear on top
    // of it.
    flushBatch(b);
    if (!b.open)
        return;
    const detail::DriverScope driver;
    b.core->makeCurrent();
    b.core->bindDrawTarget(b.colour[1 - b.front], b.depth);
    glViewport(0, 0, b.width, b.height);
    glDisable(GL_SCISSOR_TEST);
    // glClear obeys the write masks, so a mask left by earlier drawing would limit it.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                 float(colour & 0xFF) / 255.0f, float(alpha) / 255.0f);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    // Depth is cleared only while depth writes are on. The 16-bit value maps to 0..1, with 65535
    // giving 1.0.
    if (b.state.depthMask) {
        glDepthMask(GL_TRUE);
        glClearDepth(double(depth) / 65535.0);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
}

void grDepthBufferMode(int mode) { board().state.depthMode = std::uint32_t(std::clamp(mode, 0, 2)); }
void grDepthMask(int on) { board().state.depthMask = on ? 1 : 0; }
void grDepthBufferFunction(int function) { board().state.depthFunction = std::uint32_t(function) & 7; }

void grConstantColorValue(std::uint32_t colour) { board().state.constantColour = colour; }

void grDrawPoint(const GrVertex* a)
{
    if (a)
        draw(GL_POINTS, &a, 1);
}

void grDrawLine(const GrVertex* a, const GrVertex* b)
{
    if (!a || !b)
        return;
    const GrVertex* v[2] = {a, b};
    draw(GL_LINES, v, 2);
}

// Fewer than three corners make no triangle and are ignored.
void grDrawPolygonVertexList(int count, const GrVertex* vertices)
{
    if (!vertices || count < 3)
        return;
    // Polygons of up to 64 corners need no allocation.
    const GrVertex* few[64];
    std::vector<const GrVertex*> many;
    const GrVertex** v = few;
    if (count > 64) {
        many.resize(static_cast<std::size_t>(count));
        v = many.data();
    }
    for (int i = 0; i < count; ++i)
        v[i] = &vertices[i];
    draw(GL_TRIANGLE_FAN, v, count);
}

void grDrawTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c)
{
    if (!a || !b || !c)
        return;
    const GrVertex* v[3] = {a, b, c};
    draw(GL_TRIANGLES, v, 3);
}

void grSstIdle()
{
    // OpenGL has not seen the waiting primitives yet, so they are handed over before glFinish
    // waits for completion.
    flushBatch(board());
    if (board().core) {
        const detail::DriverScope driver;
        board().core->makeCurrent();
        glFinish();
    }
}

void grFogColorValue(std::uint32_t colour) { board().state.fogColour = colour; }
void grFogMode(int mode) { board().state.fogMode = std::uint32_t(mode); }

// Fog is worked out per vertex in draw, so primitives already waiting keep the amounts of the old
// table.
void grFogTable(const std::uint8_t* table)
{
    if (table)
        std::memcpy(board().fogTable, table, 64);
}

// Saves the DrawState alone; fog table, palettes, texture sources and gamma are not part of it.
// The words must be large enough to hold a DrawState, and those past it stay at their defaults.
void grGlideGetState(GrState* state)
{
    if (state) {
        *state = GrState{};
        std::memcpy(state->words, &board().state, sizeof(DrawState));
    }
}

// Copies the words back without the clamping the setters do, so they should come from
// grGlideGetState.
void grGlideSetState(const GrState* state)
{
    if (state)
        std::memcpy(&board().state, state->words, sizeof(DrawState));
}

float currentGamma()
{
    return board().gamma;
}

bool windowOpen()
{
    return board().open;
}

} // namespace gfx::glide
