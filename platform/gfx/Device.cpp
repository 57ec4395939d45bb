/*
 * Keeps Direct3D 7 style device state and turns it into OpenGL calls when something is drawn or
 * cleared. The render, stage and texture setters store their values, or append them to a state
 * block while one is being recorded; applying a block replays its entries into the stored state.
 * clear and the draw calls check their arguments, then applyGlState sends the stored state to GL.
 * Draws need an open scene, clear does not. Bound textures, recorded texture entries and the
 * render target each hold a counted reference, which the destructor gives back.
 */
#include "platform/gfx/Device.h"

#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/detail/GlCore.h"
#include "platform/gfx/detail/SurfaceData.h"

#include <algorithm>

namespace gfx {
namespace {

// Render states are stored without a check of their value, so one that names no comparison can
// arrive here and falls back to GL_LEQUAL.
GLenum glCompare(std::uint32_t f)
{
    switch (Compare(f)) {
    case Compare::Never: return GL_NEVER;
    case Compare::Less: return GL_LESS;
    case Compare::Equal: return GL_EQUAL;
    case Compare::LessEqual: return GL_LEQUAL;
    case Compare::Greater: return GL_GREATER;
    case Compare::NotEqual: return GL_NOTEQUAL;
    case Compare::GreaterEqual: return GL_GEQUAL;
    case Compare::Always: return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

GLenum glBlend(std::uint32_t b)
{
    switch (Blend(b)) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    }
    return GL_ONE;
}

GLenum glAddress(std::uint32_t a)
{
    if (a == kAddressClamp)
        return GL_CLAMP_TO_EDGE;
    if (a == kAddressMirror)
        return GL_MIRRORED_REPEAT;
    return GL_REPEAT;
}

GLenum glMode(Primitive p)
{
    switch (p) {
    case Primitive::PointList: return GL_POINTS;
    case Primitive::LineList: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::TriangleList: return GL_TRIANGLES;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

bool validPrimitive(Primitive p)
{
    return std::uint32_t(p) >= 1 && std::uint32_t(p) <= 6;
}

// Near and far W of a projection (0 and 1 when it has none).
void wRange(const Matrix& p, float& wNear, float& wFar)
{
    // For a perspective matrix this works near and far back out of the depth terms. With near 1
    // and far 101, m33 is 1.01, m34 is 1, m43 is -1.01 and m44 is 0, so n = 1.01 / 1.01 = 1 and f
    // = 1.01 / 0.01 = 101.
    const float m33 = p.m[2][2], m34 = p.m[2][3], m43 = p.m[3][2], m44 = p.m[3][3];
    wNear = 0;
    wFar = 1;
    // Either case would divide by zero below.
    if (m33 == 0 || m33 == m34)
        return;
    const float n = m44 - m43 / m33 * m34;
    const float f = (m44 - m43) / (m33 - m34) * m34 + m44;
    if (f > n) {
        wNear = n;
        wFar = f;
    }
}

} // namespace

// Takes its own reference to the target, which must not be null. States not named here start at 0.
// Depth testing starts on only if a Z-buffer is already attached, so attaching one later needs an
// explicit ZEnable.
Device::Device(Surface* renderTarget) : target_(renderTarget)
{
    target_->addRef();
    const detail::SurfaceData& d = target_->data();
    render_[std::uint32_t(RenderState::ZEnable)] = d.attachedZ ? kZbTrue : kZbFalse;
    render_[std::uint32_t(RenderState::ZWriteEnable)] = 1;
    render_[std::uint32_t(RenderState::ZFunc)] = std::uint32_t(Compare::LessEqual);
    render_[std::uint32_t(RenderState::AlphaFunc)] = std::uint32_t(Compare::Always);
    render_[std::uint32_t(RenderState::SrcBlend)] = std::uint32_t(Blend::One);
    render_[std::uint32_t(RenderState::DestBlend)] = std::uint32_t(Blend::Zero);
    render_[std::uint32_t(RenderState::ShadeMode)] = kShadeGouraud;
    render_[std::uint32_t(RenderState::CullMode)] = 3;
    render_[std::uint32_t(RenderState::Clipping)] = 1;
    render_[std::uint32_t(RenderState::Lighting)] = 1;
    render_[std::uint32_t(RenderState::TexturePerspective)] = 1;
    for (std::uint32_t s = 0; s < kStageCount; ++s) {
        auto& st = stage_[s];
        st[std::uint32_t(StageState::ColorOp)] = std::uint32_t(s == 0 ? TextureOp::Modulate : TextureOp::Disable);
        st[std::uint32_t(StageState::ColorArg1)] = kArgTexture;
        st[std::uint32_t(StageState::ColorArg2)] = kArgCurrent;
        st[std::uint32_t(StageState::AlphaOp)] = std::uint32_t(s == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
        st[std::uint32_t(StageState::AlphaArg1)] = kArgTexture;
        st[std::uint32_t(StageState::AlphaArg2)] = kArgCurrent;
        st[std::uint32_t(StageState::AddressU)] = kAddressWrap;
        st[std::uint32_t(StageState::AddressV)] = kAddressWrap;
        st[std::uint32_t(StageState::MagFilter)] = kFilterPoint;
        st[std::uint32_t(StageState::MinFilter)] = kFilterPoint;
        st[std::uint32_t(StageState::MipFilter)] = kMipNone;
    }
    viewport_.width = d.levels[1].width;
    viewport_.height = d.levels[1].height;
}

Device::~Device()
{
    for (Surface* t : textures_)
        if (t)
            t->release();
    for (auto& [handle, block] : blocks_)
        releaseBlock(block);
    if (recording_)
        releaseBlock(*recording_);
    target_->release();
}

// The entries hold raw Surface pointers, so dropping the vector alone would leak their references.
// Clearing it keeps a second call from releasing them twice.
void Device::releaseBlock(Block& block)
{
    for (StateOp& op : block)
        if (op.texture)
            op.texture->release();
    block.clear();
}

Result Device::getCaps(DeviceDesc* desc)
{
    if (!desc)
        return kInvalidParams;
    const FailureInjection& inject = failureInjection();
    DeviceDesc out;
    out.devCaps = inject.noHardwareTextures ? 0 : kDevCapsTextureVideoMemory;
    out.triRasterCaps = inject.noWBuffer ? 0 : kRasterCapsWBuffer;
    out.lineRasterCaps = out.triRasterCaps;
    out.maxTextureWidth = out.maxTextureHeight = 4096;
    if (!inject.noGuardBand) {
        out.guardBandLeft = -2048;
        out.guardBandTop = -2048;
        out.guardBandRight = 2047;
        out.guardBandBottom = 2047;
    }
    out.maxTextureBlendStages = kStageCount;
    out.maxSimultaneousTextures = kStageCount;
    out.fvfCaps = kStageCount;
    *desc = out;
    return kOk;
}

// A refused viewport leaves the previous one in force. An accepted one is stored at once, even
// while a block is being recorded, and reaches GL as the scissor box of the next draw or clear.
Result Device::setViewport(const Viewport* viewport)
{
    const detail::Level& l = target_->data().levels[1];
    if (!viewport || viewport->width == 0 || viewport->height == 0 || viewport->x + viewport->width > l.width ||
        viewport->y + viewport->height > l.height)
        return kInvalidParams;
    viewport_ = *viewport;
    return kOk;
}

Result Device::getViewport(Viewport* viewport)
{
    if (!viewport)
        return kInvalidParams;
    *viewport = viewport_;
    return kOk;
}

// Only the projection is kept, since drawing needs just its W range. Other transforms are accepted
// and dropped, and getTransform answers a default Matrix for them.
Result Device::setTransform(TransformState state, const Matrix* matrix)
{
    if (!matrix)
        return kInvalidParams;
    if (state == TransformState::Projection)
        projection_ = *matrix;
    return kOk;
}

Result Device::getTransform(TransformState state, Matrix* matrix)
{
    if (!matrix)
        return kInvalidParams;
    *matrix = state == TransformState::Projection ? projection_ : Matrix{};
    return kOk;
}

Result Device::setRenderState(RenderState state, std::uint32_t value)
{
    const std::uint32_t index = std::uint32_t(state);
    // The check has to come before recording, because applyStateBlock later indexes render_ with
    // the recorded number as it stands.
    if (index >= kRenderStateCount)
        return kInvalidParams;
    if (failureInjection().failRenderState == index)
        return kConflictingRenderState;
    if (recording_)
        recording_->push_back({StateOp::Render, 0, index, value, nullptr});
    else
        render_[index] = value;
    return kOk;
}

Result Device::getRenderState(RenderState state, std::uint32_t* value)
{
    if (!value || std::uint32_t(state) >= kRenderStateCount)
        return kInvalidParams;
    *value = render_[std::uint32_t(state)];
    return kOk;
}

Result Device::setTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value)
{
    const std::uint32_t index = std::uint32_t(state);
    if (stage >= kStageCount || index >= kStageStateCount)
        return kInvalidParams;
    if (recording_) {
        recording_->push_back({StateOp::Stage, stage, index, value, nullptr});
        return kOk;
    }
    // Address stands for both axes: the value goes to U and V, which applyGlState reads, and to
    // its own slot for getTextureStageState. While recording it is one entry, spread out when the
    // block is applied.
    if (state == StageState::Address) {
        stage_[stage][std::uint32_t(StageState::AddressU)] = value;
        stage_[stage][std::uint32_t(StageState::AddressV)] = value;
    }
    stage_[stage][index] = value;
    return kOk;
}

Result Device::getTextureStageState(std::uint32_t stage, StageState state, std::uint32_t* value)
{
    if (!value || stage >= kStageCount || std::uint32_t(state) >= kStageStateCount)
        return kInvalidParams;
    *value = stage_[stage][std::uint32_t(state)];
    return kOk;
}

Result Device::setTexture(std::uint32_t stage, Surface* texture)
{
    if (stage >= kStageCount)
        return kInvalidParams;
    if (texture) {
        if (texture->data().kind != detail::SurfaceKind::Texture)
            return kInvalidParams;
        if (texture->data().lost)
            return kSurfaceLost;
        // The new reference is taken before the old one is released. If the stage holds the last
        // reference and the same texture is set again, the count goes 1, 2, 1; the other order
        // would reach 0 and destroy it.
        texture->addRef();
    }
    if (recording_) {
        // The reference just taken now belongs to the entry and is released with the block.
        recording_->push_back({StateOp::Texture, stage, 0, 0, texture});
        return kOk;
    }
    if (textures_[stage])
        textures_[stage]->release();
    textures_[stage] = texture;
    return kOk;
}

Result Device::beginStateBlock()
{
    if (recording_)
        return kInBegin;
    recording_.emplace();
    return kOk;
}

Result Device::endStateBlock(std::uint32_t* handle)
{
    if (!recording_)
        return kNotInBegin;
    // The recording ends here whatever follows, so even after one of the failures below a new
    // block can begin.
    Block block = std::move(*recording_);
    recording_.reset();
    FailureInjection& inject = failureInjection();
    if (!handle || inject.failStateBlockEnd > 0) {
        if (inject.failStateBlockEnd > 0)
            --inject.failStateBlockEnd;
        releaseBlock(block);
        if (handle)
            *handle = 0;
        return handle ? kOutOfMemory : kInvalidParams;
    }
    *handle = nextBlock_++;
    // Handles count up from 1, which leaves 0 to report failure.
    blocks_[*handle] = std::move(block);
    return kOk;
}

Result Device::applyStateBlock(std::uint32_t handle)
{
    const auto it = blocks_.find(handle);
    // Refused while recording, since Stage entries go through setTextureStageState, which would
    // append them to the open block instead of applying them.
    if (it == blocks_.end() || recording_)
        return kInvalidParams;
    for (const StateOp& op : it->second) {
        switch (op.kind) {
        // Written straight to the array, so an injected render state failure does not strike
        // during replay.
        case StateOp::Render: render_[op.state] = op.value; break;
        case StateOp::Stage: setTextureStageState(op.stage, StageState(op.state), op.value); break;
        case StateOp::Texture:
            // The block keeps its reference so that it can be applied again, and the stage takes
            // one of its own, again before letting the old texture go.
            if (op.texture)
                op.texture->addRef();
            if (textures_[op.stage])
                textures_[op.stage]->release();
            textures_[op.stage] = op.texture;
            break;
        }
    }
    return kOk;
}

Result Device::deleteStateBlock(std::uint32_t handle)
{
    const auto it = blocks_.find(handle);
    if (it == blocks_.end())
        return kInvalidParams;
    // Erasing alone would not release the textures. Those the block has bound stay alive through
    // the stages' own references.
    releaseBlock(it->second);
    blocks_.erase(it);
    return kOk;
}

// Examines no device state: pass count and result both come from the failure injection settings,
// and the count is written even when the result is an error.
Result Device::validateDevice(std::uint32_t* passes)
{
    if (!passes)
        return kInvalidParams;
    const FailureInjection& inject = failureInjection();
    *passes = inject.validatePasses;
    return inject.validateResult;
}

Result Device::beginScene()
{
    if (inScene_)
        return kSceneInScene;
    FailureInjection& inject = failureInjection();
    // A failed start leaves inScene_ false, so draws and endScene are refused until a beginScene
    // succeeds.
    if (inject.failBeginScene > 0) {
        --inject.failBeginScene;
        return makeResult(762);
    }
    if (target_->data().lost)
        return kSurfaceLost;
    inScene_ = true;
    return kOk;
}

Result Device::endScene()
{
    if (!inScene_)
        return kSceneNotInScene;
    inScene_ = false;
    // glFlush acts on the current context, so the target's must be made current first. It submits
    // the queued commands without waiting for them to finish.
    target_->data().core->makeCurrent();
    glFlush();
    return kOk;
}

void Device::applyGlState()
{
    detail::SurfaceData& d = target_->data();
    detail::GlCore& core = *d.core;
    core.makeCurrent();
    const detail::Level& l = d.levels[1];
    const GLuint depth = d.attachedZ ? d.attachedZ->data().depth : 0;
    core.bindDrawTarget(d.backColour(), depth);
    // Vertices are already in screen coordinates of the whole target, so the GL viewport covers
    // all of it and the device's viewport acts only as a scissor box.
    glViewport(0, 0, GLsizei(l.width), GLsizei(l.height));
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom. On a target 600 high, a viewport at y 100 with height 200
    // gets the scissor y 600 - 100 - 200 = 300.
    glScissor(GLint(viewport_.x), GLint(l.height - viewport_.y - viewport_.height), GLsizei(viewport_.width),
              GLsizei(viewport_.height));
    auto rs = [this](RenderState s) { return render_[std::uint32_t(s)]; };
    const std::uint32_t zMode = rs(RenderState::ZEnable);

    if (depth && zMode != kZbFalse) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCompare(rs(RenderState::ZFunc)));
        glDepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    } else {
        // With the test disabled GL does not write depth either, so the depth mask needs no change
        // here.
        glDisable(GL_DEPTH_TEST);
    }
    if (rs(RenderState::AlphaBlendEnable)) {
        glEnable(GL_BLEND);
        glBlendFunc(glBlend(rs(RenderState::SrcBlend)), glBlend(rs(RenderState::DestBlend)));
    } else {
        glDisable(GL_BLEND);
    }

    static_assert(kStageCount == 2, "the drawing program has two stages");
    detail::DrawUniforms u;
    detail::PixelStates& ps = u.states;
    for (std::uint32_t s = 0; s < kStageCount; ++s) {
        const auto& st = stage_[s];
        ps.colorOp[s] = GLint(st[std::uint32_t(StageState::ColorOp)]);
        ps.colorArg1[s] = GLint(st[std::uint32_t(StageState::ColorArg1)]);
        ps.colorArg2[s] = GLint(st[std::uint32_t(StageState::ColorArg2)]);
        ps.alphaOp[s] = GLint(st[std::uint32_t(StageState::AlphaOp)]);
        ps.alphaArg1[s] = GLint(st[std::uint32_t(StageState::AlphaArg1)]);
        ps.alphaArg2[s] = GLint(st[std::uint32_t(StageState::AlphaArg2)]);
        glActiveTexture(GL_TEXTURE0 + s);
        Surface* t = textures_[s];
        const GLuint sampler = core.sampler(int(s));
        // A sampler object overrides the texture's own parameters, so one texture can sit in both
        // stages with different filters.
        glBindSampler(s, sampler);
        if (!t) {
            // The unit gets a white texture to sample, and the texture flags set below keep their
            // initial values for this stage.
            glBindTexture(GL_TEXTURE_2D, core.whiteTexture());
            continue;
        }
        detail::SurfaceData& td = t->data();
        glBindTexture(GL_TEXTURE_2D, td.upload());
        ps.hasTex[s] = 1;
        ps.keyed[s] = td.hasKey;
        ps.keyOpaque[s] = !(td.format.flags & (kPfAlphaPixels | kPfAlpha));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(glAddress(st[std::uint32_t(StageState::AddressU)])));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(glAddress(st[std::uint32_t(StageState::AddressV)])));
        const bool magLinear = st[std::uint32_t(StageState::MagFilter)] == kFilterLinear;
        const bool minLinear = st[std::uint32_t(StageState::MinFilter)] == kFilterLinear;
        std::uint32_t mip = st[std::uint32_t(StageState::MipFilter)];
        // A texture with a single level has nothing to choose between, so its mip filter state is
        // ignored.
        if (td.levels.size() < 2)
            mip = kMipNone;
        GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == kMipPoint)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip == kMipLinear)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    }
    glActiveTexture(GL_TEXTURE0);

    // The states fixed into the program, so the pixels do not branch on them.
    ps.alphaTest = rs(RenderState::AlphaTestEnable) != 0;
    ps.alphaFunc = GLint(rs(RenderState::AlphaFunc));
    ps.fog = rs(RenderState::FogEnable) != 0;
    ps.specular = rs(RenderState::SpecularEnable) != 0;
    ps.colorKey = rs(RenderState::ColorKeyEnable) != 0;
    u.target[0] = float(l.width);
    u.target[1] = float(l.height);
    wRange(projection_, u.wRange[0], u.wRange[1]);
    u.alphaRef = GLint(rs(RenderState::AlphaRef) & 0xFF);
    // Red, green and blue sit in the low three bytes: 0x00FF8000 gives 1.0, 0.502 and 0.0.
    const std::uint32_t fog = rs(RenderState::FogColor);
    u.fogColor[0] = float((fog >> 16) & 0xFF) / 255.0f;
    u.fogColor[1] = float((fog >> 8) & 0xFF) / 255.0f;
    u.fogColor[2] = float(fog & 0xFF) / 255.0f;
    core.useProgram(depth && zMode == kZbUseW, u);
    // Must be bound before drawIndexedPrimitive streams its indices, because GL keeps the index
    // buffer binding inside the vertex array.
    glBindVertexArray(core.vertexArray());
}

// A zero count selects the whole viewport, while a nonzero count needs rects. The unnamed last
// parameter, the stencil value, is ignored.
Result Device::clear(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t colour, float z,
                     std::uint32_t)
{
    FailureInjection& inject = failureInjection();
    if (inject.failClear > 0) {
        --inject.failClear;
        return kGeneric;
    }
    detail::SurfaceData& d = target_->data();
    if (d.lost)
        return kSurfaceLost;
    if ((flags & kClearZBuffer) && !d.attachedZ)
        return makeResult(2070); // no Z-buffer
    if (count && !rects)
        return kInvalidParams;
    const detail::DriverScope driver;
    // Binds the target and turns on the scissor test, which glClear obeys; that is what confines
    // the clear to rectangles.
    applyGlState();
    const detail::Level& l = d.levels[1];
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        mask |= GL_COLOR_BUFFER_BIT;
        glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    }
    if (flags & kClearZBuffer) {
        mask |= GL_DEPTH_BUFFER_BIT;
        // glClear obeys the depth mask too, and applyGlState may just have turned it off for a
        // ZWriteEnable of 0.
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
    }
    const Rect whole{std::int32_t(viewport_.x), std::int32_t(viewport_.y), std::int32_t(viewport_.x + viewport_.width),
                     std::int32_t(viewport_.y + viewport_.height)};
    const std::uint32_t n = count ? count : 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Rect r = count ? rects[i] : whole;
        // Each rectangle is cut to the viewport. With a full viewport on a 640 x 480 target, (600,
        // 400) to (700, 500) ends at (640, 480), so the scissor box is x 600, y 0, 40 wide and 80
        // high.
        const std::int32_t left = std::max(r.left, whole.left), right = std::min(r.right, whole.right);
        const std::int32_t top = std::max(r.top, whole.top), bottom = std::min(r.bottom, whole.bottom);
        // glScissor rejects a negative size and keeps the previous box, so the clear would hit the
        // wrong area.
        if (left >= right || top >= bottom)
            continue;
        glScissor(left, GLint(l.height) - bottom, right - left, bottom - top);
        glClear(mask);
    }
    return kOk;
}

Result Device::prepareDraw(Primitive type, std::uint32_t vertexFormat, std::uint32_t count)
{
    if (vertexFormat != kFvfScreenVertex)
        return kInvalidVertexType;
    if (!validPrimitive(type))
        return kInvalidPrimitiveType;
    if (!inScene_)
        return kSceneNotInScene;
    FailureInjection& inject = failureInjection();
    // Counted down only by a draw that has passed the checks above, so a malformed call does not
    // use up an injected failure.
    if (inject.failDraw > 0) {
        --inject.failDraw;
        return kGeneric;
    }
    if (target_->data().lost)
        return kSurfaceLost;
    // The limit is on vertices, not indices: with 65535 of them the highest index is 65534, which
    // fits 16 bits.
    if (count > 65535)
        return kInvalidParams;
    return kOk;
}

Result Device::drawPrimitive(Primitive type, std::uint32_t vertexFormat, const void* vertices, std::uint32_t count,
                             std::uint32_t)
{
    if (!vertices && count)
        return kInvalidParams;
    const Result r = prepareDraw(type, vertexFormat, count);
    // An empty draw still goes through the checks and can report an error, but makes no GL call.
    if (failed(r) || count == 0)
        return r;
    const detail::DriverScope driver;
    applyGlState();
    detail::GlCore& core = *target_->data().core;
    const GLint first = core.streamVertices(vertices, count);
    glDrawArrays(glMode(type), first, GLsizei(count));
    return kOk;
}

Result Device::drawIndexedPrimitive(Primitive type, std::uint32_t vertexFormat, const void* vertices,
                                    std::uint32_t vertexCount, const std::uint16_t* indices, std::uint32_t indexCount,
                                    std::uint32_t)
{
    if ((!vertices && vertexCount) || (!indices && indexCount))
        return kInvalidParams;
    // Every index must stay within this call's vertices: with 4 vertices, index 4 is refused
    // before anything is streamed.
    for (std::uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return kInvalidParams;
    const Result r = prepareDraw(type, vertexFormat, vertexCount);
    if (failed(r) || indexCount == 0)
        return r;
    const detail::DriverScope driver;
    applyGlState();
    detail::GlCore& core = *target_->data().core;
    const GLint first = core.streamVertices(vertices, vertexCount);
    const GLintptr at = core.streamIndices(indices, indexCount);
    // Indices count from 0 within this call's vertices, so GL adds first to each: index 2 with
    // first 300 reads vertex 302. The pointer argument carries a byte offset into the bound index
    // buffer.
    glDrawElementsBaseVertex(glMode(type), GLsizei(indexCount), GL_UNSIGNED_SHORT, reinterpret_cast<void*>(at), first);
    return kOk;
}

} // namespace gfx
