// The Direct3D 6 back end's state shadow, bucket binds, two-stage chroma key and initial states.
#include "render/D3D6Rasterizer.h"

#include "platform/gfx/Direct3D3.h"
#include "platform/gfx/DirectDraw4.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture2.h"
#include "render/DirectXTextureCache.h"
#include "render/Material.h"
#include "render/MaterialBucket.h"

namespace d3d6rasterizer {

// Already in its place within the flags: applyBucketState masks and compares without a shift, and
// validateTwoStage uses it as a request's complete flags.
constexpr std::uint32_t keyedTexels = 4; // texel format 1 in a bucket's flags

} // namespace d3d6rasterizer

D3D6Rasterizer::D3D6Rasterizer(win::HWND window, D3D7Settings settings)
    : D3D7Rasterizer(window, std::move(settings))
{
    // These members belong to the base class, so they are set here in the body, after its
    // constructor has run, and replace whatever it chose.
    quiet_ = true;
    drawFlags_ = kDrawFlags;
    generation_ = '6';
    depthFallback_ = false;
}

// The viewport is released here as well as in releaseDevice, because a virtual call made from the
// base destructor would no longer reach this class's override.
D3D6Rasterizer::~D3D6Rasterizer()
{
    if (viewport_)
        viewport_->release();
    viewport_ = nullptr;
}

// The viewport goes before the device it was added to. Clearing the pointer makes a repeated call
// harmless and lets clearTarget see that there is nothing to clear.
void D3D6Rasterizer::releaseDevice()
{
    if (viewport_)
        viewport_->release();
    viewport_ = nullptr;
    D3D7Rasterizer::releaseDevice();
}

// An unchecked downcast, valid once open has replaced the first DirectDraw interface in dd_ with
// the DirectDraw 4 one.
gfx::DirectDraw4* D3D6Rasterizer::directDraw4() const
{
    return static_cast<gfx::DirectDraw4*>(dd_);
}

gfx::Direct3D3* D3D6Rasterizer::direct3D3() const
{
    return static_cast<gfx::Direct3D3*>(d3d_);
}

gfx::Device3* D3D6Rasterizer::device3() const
{
    return static_cast<gfx::Device3*>(device_);
}

// Tries the device of ddGuid_ first, then the default one. After that each step runs only if the
// one before succeeded, so a refused cooperative level, a missing DirectDraw 4 or a missing
// Direct3D 3 interface all end in the same failure exit, which reports the result and releases
// everything.
bool D3D6Rasterizer::open(const char* deviceText)
{
    matchDeviceText(deviceText);
    gfx::Result r = directDrawCreate(&ddGuid_, &dd_);
    if (gfx::failed(r))
        r = directDrawCreate(nullptr, &dd_);
    if (gfx::failed(r)) {
        dd_ = nullptr;
        fail(nullptr, r);
        releaseAll();
        return false;
    }
    hideCursor();
    r = dd_->setCooperativeLevel(window_, gfx::kCoopFullscreen | gfx::kCoopExclusive | gfx::kCoopAllowModeX);
    // From here on dd_ holds the DirectDraw 4 interface of the object.
    gfx::DirectDraw4* four = nullptr;
    if (gfx::succeeded(r))
        r = dd_->queryDirectDraw4(&four);
    // The query returned a reference of its own, so the first interface is released and dd_ keeps
    // exactly one. If the query failed, dd_ still holds the original interface.
    if (four) {
        dd_->release();
        dd_ = four;
    }
    gfx::Direct3D3* three = nullptr;
    if (gfx::succeeded(r))
        r = four->queryDirect3D3(&three);
    d3d_ = three;
    if (gfx::failed(r)) {
        fail(nullptr, r);
        releaseAll();
        return false;
    }
    setDisplayMode(screenWidth(), screenHeight(), screenDepth());
    return true;
}

// Prefers a hardware device and falls back to software; when neither can be made it returns false
// without reporting. A failed capability query is reported, but ends the creation only while
// asleep; otherwise the work goes on with the description as it stands.
bool D3D6Rasterizer::createDevice()
{
    gfx::Device3* made = nullptr;
    gfx::Result r = direct3D3()->createDevice3(gfx::DeviceType::Hardware, back_, &made);
    if (gfx::failed(r))
        r = direct3D3()->createDevice3(gfx::DeviceType::Software, back_, &made);
    if (gfx::failed(r)) {
        device_ = nullptr;
        return false;
    }
    device_ = made;
    gfx::DeviceDesc3 software;
    // Cleared first so that no capability of an earlier device survives into the tests below.
    hardwareDesc_ = gfx::DeviceDesc3{};
    r = made->getCaps(&hardwareDesc_, &software);
    if (gfx::failed(r)) {
        fail(nullptr, r);
        if (asleep_)
            return false;
    }
    // Direct3D leaves the colour model of the hardware description at zero when there is no
    // hardware support, so both conditions must hold.
    hardwareTextures_ = hardwareDesc_.colourModel != 0 && (hardwareDesc_.devCaps & gfx::kDevCapsTextureVideoMemory) != 0;
    wBuffer_ = (hardwareDesc_.triRasterCaps & gfx::kRasterCapsWBuffer) != 0;
    return searchTextureFormats();
}

void D3D6Rasterizer::readGuardBand()
{
    guardLeft_ = hardwareDesc_.guardBandLeft;
    guardTop_ = hardwareDesc_.guardBandTop;
    guardRight_ = hardwareDesc_.guardBandRight;
    guardBottom_ = hardwareDesc_.guardBandBottom;
    // The left edge alone decides: -2048 counts as a guard band, while 0 or -1 does not.
    guardBand_ = guardLeft_ < -1.0f;
}

// Direct3D 3 needs this order: a viewport must be added to a device before its area can be set or
// it can be made current. It expects releaseDevice to have dropped any earlier viewport, since
// viewport_ is simply overwritten.
bool D3D6Rasterizer::setViewportStep(int width, int height)
{
    gfx::DeviceViewport* made = nullptr;
    gfx::Result r = direct3D3()->createViewport(&made);
    if (gfx::succeeded(r)) {
        // Stored at once, so that the viewport can still be released if a later step fails.
        viewport_ = made;
        r = device3()->addViewport(viewport_);
    }
    gfx::ViewportDesc2 desc;
    desc.width = std::uint32_t(width);
    desc.height = std::uint32_t(height);
    if (gfx::succeeded(r))
        r = viewport_->setViewport2(&desc);
    if (gfx::succeeded(r))
        r = device3()->setCurrentViewport(viewport_);
    // A viewport that cannot be made is reported and ends the mode change: nothing is left to
    // draw with.
    if (gfx::failed(r)) {
        fail(nullptr, r);
        releaseAll();
        return false;
    }
    return true;
}

// Sets a state directly, past the shadow and the change counter. Do not use it for a state that
// setRender also handles: the shadow would keep the old value and a later setRender could wrongly
// skip its call.
bool D3D6Rasterizer::setDeviceState(gfx::RenderState state, std::uint32_t value, bool releaseOnFailure)
{
    if (!ready())
        return false;
    const gfx::Result r = device_->setRenderState(state, value);
    if (gfx::failed(r)) {
        fail(nullptr, r);
        if (releaseOnFailure)
            releaseAll();
        return false;
    }
    return true;
}

bool D3D6Rasterizer::setRenderStates()
{
    // The first failure stops the chain, because it has already released everything.
    if (!setDeviceState(gfx::RenderState::ShadeMode, gfx::kShadeGouraud, true) ||
        !setDeviceState(gfx::RenderState::CullMode, gfx::kCullNone, true) ||
        !setDeviceState(gfx::RenderState::TexturePerspective, 1, true))
        return false;
    depthMode_ = 0;
    enableDepthBuffer(1);
    if (!setDeviceState(gfx::RenderState::ZWriteEnable, 1, true) ||
        !setDeviceState(gfx::RenderState::ZFunc, std::uint32_t(gfx::Compare::LessEqual), true))
        return false;
    // The depth states are not in the shadow, so these members record them, once both calls have
    // succeeded.
    depthWrite_ = true;
    depthCompare_ = 3;
    initialStates();
    // Positions keep their fractions: the sub-pixel state, not shadowed.
    setDeviceState(gfx::RenderState::SubPixel, 1, false);
    // The setters used by initialStates return nothing, so a device lost there shows up only
    // through ready().
    return ready();
}

// A null surface unbinds the stage. Otherwise the query adds a reference to the texture, which is
// released after binding because the device holds its own while the texture is set.
gfx::Result D3D6Rasterizer::setStageTexture(std::uint32_t stage, gfx::Surface* surface)
{
    if (!surface)
        return device3()->setTexture(stage, static_cast<gfx::Texture2*>(nullptr));
    gfx::Texture2* texture = nullptr;
    gfx::Result r = surface->queryTexture2(&texture);
    if (gfx::succeeded(r)) {
        r = device3()->setTexture(stage, texture);
        texture->release();
    }
    return r;
}

// In Direct3D 3 clearing is a method of the viewport, not of the device, hence the check for one.
// Colour and depth are cleared in a single call.
gfx::Result D3D6Rasterizer::clearTarget(std::uint32_t colour, float z)
{
    if (!viewport_)
        return gfx::kInvalidObject;
    const gfx::Rect whole{-1, -1, screenWidth(), screenHeight()};
    return viewport_->clear2(1, &whole, gfx::kClearTarget | gfx::kClearZBuffer, colour, z, 0);
}

void D3D6Rasterizer::resultText(gfx::Result code)
{
    constexpr gfx::Result vertexBufferUnlockFailed = 0x8876080Fu;
    if (code != vertexBufferUnlockFailed) {
        D3D7Rasterizer::resultText(code);
        return;
    }
    // This addresses the current rasterizer, which need not be this object; without one the result
    // is dropped.
    if (DirectDrawRasterizer* current = currentDirectXRasterizer())
        current->Sleep();
}

// The result is 64 bits wide so that -1 cannot be mistaken for a stored value: 0xFFFFFFFF comes
// back as 4294967295. Passing stage -1 gives key 0, where the render states are.
std::int64_t D3D6Rasterizer::shadowed(int stage, std::uint32_t state) const
{
    const auto it = shadow_.find({stage + 1, state});
    return it == shadow_.end() ? -1 : std::int64_t(it->second);
}

void D3D6Rasterizer::setRender(gfx::RenderState state, std::uint32_t value)
{
    if (!ready())
        return;
    const std::pair<int, std::uint32_t> key{0, std::uint32_t(state)};
    if (auto it = shadow_.find(key); it != shadow_.end() && it->second == value)
        return;
    // Counted before the call, so a refused change counts too.
    ++stateChanges_;
    const gfx::Result r = device_->setRenderState(state, value);
    if (gfx::failed(r)) {
        fail(nullptr, r);
        return;
    }
    // Stored only after success, so a value the device refused is tried again at the next bind
    // rather than taken as set.
    shadow_[key] = value;
}

void D3D6Rasterizer::setStage(std::uint32_t stage, gfx::StageState state, std::uint32_t value)
{
    if (!ready())
        return;
    // The stage is shifted by one because render states and stage states are numbered separately
    // and can share a number; stage 0 uses key 1, leaving key 0 to render states.
    const std::pair<int, std::uint32_t> key{int(stage) + 1, std::uint32_t(state)};
    if (auto it = shadow_.find(key); it != shadow_.end() && it->second == value)
        return;
    ++stateChanges_;
    const gfx::Result r = device_->setTextureStageState(stage, state, value);
    if (gfx::failed(r)) {
        fail(nullptr, r);
        return;
    }
    shadow_[key] = value;
}

// The second colour argument is fixed to the diffuse colour, so callers choose only the first.
// Stage 1 therefore combines with the diffuse colour too, not with the result of stage 0.
void D3D6Rasterizer::stageOps(std::uint32_t stage, gfx::TextureOp colour, std::uint32_t colourArg1, gfx::TextureOp alpha,
                              std::uint32_t alphaArg1, std::uint32_t alphaArg2)
{
    setStage(stage, gfx::StageState::ColorArg1, colourArg1);
    setStage(stage, gfx::StageState::ColorArg2, gfx::kArgDiffuse);
    setStage(stage, gfx::StageState::ColorOp, std::uint32_t(colour));
    setStage(stage, gfx::StageState::AlphaArg1, alphaArg1);
    setStage(stage, gfx::StageState::AlphaArg2, alphaArg2);
    setStage(stage, gfx::StageState::AlphaOp, std::uint32_t(alpha));
}

void D3D6Rasterizer::stageFilters(std::uint32_t stage, bool linear)
{
    setStage(stage, gfx::StageState::MagFilter, linear ? gfx::kFilterLinear : gfx::kFilterPoint);
    setStage(stage, gfx::StageState::MinFilter, linear ? gfx::kFilterLinear : gfx::kFilterPoint);
    setStage(stage, gfx::StageState::MipFilter, linear ? gfx::kMipLinear : gfx::kMipPoint);
}

void D3D6Rasterizer::stageAddress(std::uint32_t stage, bool clampU, bool clampV)
{
    setStage(stage, gfx::StageState::AddressU, clampU ? gfx::kAddressClamp : gfx::kAddressWrap);
    setStage(stage, gfx::StageState::AddressV, clampV ? gfx::kAddressClamp : gfx::kAddressWrap);
}

void D3D6Rasterizer::disableStageOne()
{
    setStage(1, gfx::StageState::ColorOp, std::uint32_t(gfx::TextureOp::Disable));
    setStage(1, gfx::StageState::AlphaOp, std::uint32_t(gfx::TextureOp::Disable));
    // Textures are not shadowed, so this unbinding is repeated on each call. The check is needed
    // because setStageTexture uses the device without testing it, and a failed state above may
    // have cost it.
    if (ready())
        setStageTexture(1, nullptr);
}

// The shadow must be emptied first: values left from an earlier device would match, their calls
// would be skipped and the new device would keep its own defaults.
void D3D6Rasterizer::initialStates()
{
    // A new device starts from the initial states; each is set and recorded (the depth ones are
    // not shadowed).
    shadow_.clear();
    setDeviceState(gfx::RenderState::ZWriteEnable, 1, false);
    setDeviceState(gfx::RenderState::ZBias, 0, false);
    setRender(gfx::RenderState::AlphaBlendEnable, 1);
    setRender(gfx::RenderState::ColorKeyEnable, 0);
    stageOps(0, gfx::TextureOp::SelectArg1, gfx::kArgDiffuse, gfx::TextureOp::Disable, gfx::kArgDiffuse, gfx::kArgDiffuse);
    stageOps(1, gfx::TextureOp::Disable, gfx::kArgDiffuse, gfx::TextureOp::SelectArg1, gfx::kArgDiffuse, gfx::kArgDiffuse);
    setRender(gfx::RenderState::SrcBlend, std::uint32_t(gfx::Blend::SrcAlpha));
    setRender(gfx::RenderState::DestBlend, std::uint32_t(gfx::Blend::InvSrcAlpha));
    setRender(gfx::RenderState::AlphaTestEnable, 0);
    setRender(gfx::RenderState::AlphaFunc, std::uint32_t(gfx::Compare::Greater));
    setRender(gfx::RenderState::AlphaRef, 0);
    for (std::uint32_t stage = 0; stage < 2; ++stage) {
        stageAddress(stage, false, false);
        stageFilters(stage, true);
    }
}

bool D3D6Rasterizer::makeStateBlocks(bool report)
{
    // Only the start decides the two-stage flag; Wake keeps it.
    if (!report || !ready())
        return true;
    const int setting = settings_.multiPassChromakey;
    // Setting 1 forces two stages without asking the device, 0 turns them off, and any other value
    // leaves the choice to validateTwoStage.
    twoStage_ = setting == 1 || (setting != 0 && validateTwoStage());
    return true;
}

// Sets up the keyed two-stage drawing of applyBucketState with a real keyed texture and asks the
// device whether it can do it. The stage operations must stay the same as there, or the answer
// would be about a different setup. The states remain set afterwards, which later binds allow for
// because they went through the shadow.
bool D3D6Rasterizer::validateTwoStage()
{
    TextureRequest request;
    request.bitmapId = 1286;
    request.frame = 0;
    request.flags = d3d6rasterizer::keyedTexels;
    gfx::Surface* texture = cache_ ? cache_->getTexture(request) : nullptr;
    // Fetching the texture may itself have lost the device, so it is checked before the stages are
    // touched.
    if (!ready())
        return false;
    setStageTexture(0, texture);
    setStageTexture(1, texture);
    setRender(gfx::RenderState::AlphaTestEnable, 1);
    setRender(gfx::RenderState::AlphaFunc, std::uint32_t(gfx::Compare::Greater));
    stageOps(0, gfx::TextureOp::Modulate, gfx::kArgTexture, gfx::TextureOp::Modulate, gfx::kArgTexture, gfx::kArgDiffuse);
    stageOps(1, gfx::TextureOp::Modulate, gfx::kArgTexture, gfx::TextureOp::SelectArg2, gfx::kArgTexture, gfx::kArgCurrent);
    stageFilters(0, false);
    stageFilters(1, true);
    stageAddress(0, true, true);
    stageAddress(1, true, true);
    if (!ready())
        return false;
    std::uint32_t passes = 0;
    // A device that needs two passes would have to draw each polygon twice, so it is refused even
    // though validation succeeded.
    if (gfx::succeeded(device_->validateDevice(&passes)) && passes < 2)
        return true;
    setStageTexture(1, nullptr);
    return false;
}

// Disabling the colour operation of stage 0 ends texture blending there, so lines take their
// vertex colour. The change goes through the shadow, so the next applyBucketState sees it and
// restores the operation.
void D3D6Rasterizer::lineState()
{
    setStage(0, gfx::StageState::ColorOp, std::uint32_t(gfx::TextureOp::Disable));
    setStage(0, gfx::StageState::AlphaArg1, gfx::kArgDiffuse);
    setStage(0, gfx::StageState::AlphaOp, std::uint32_t(gfx::TextureOp::SelectArg1));
    setRender(gfx::RenderState::ColorKeyEnable, 0);
}

void D3D6Rasterizer::applyBucketState(int overbright)
{
    if (!ready())
        return;
    const MaterialBucket* bucket = currentBucket();
    // Overbright is decided before the bucket's texture is looked at, so a textured bucket's
    // overbright copy is drawn without it. A missing bucket is treated as untextured.
    if (overbright || !bucket || bucket->bitmapId == Material::Untextured) {
        // Diffuse only; overbright copies add, untextured polygons blend by their alpha.
        stageOps(0, gfx::TextureOp::SelectArg2, gfx::kArgTexture, gfx::TextureOp::SelectArg2,
                 overbright ? gfx::kArgDiffuse : gfx::kArgTexture, gfx::kArgDiffuse);
        setRender(gfx::RenderState::ColorKeyEnable, 0);
        setRender(gfx::RenderState::SrcBlend, std::uint32_t(gfx::Blend::SrcAlpha));
        // With a source of 200 at alpha 128 over 100, adding gives about 100 + 100 = 200, while
        // blending gives about 100 + 50 = 150.
        setRender(gfx::RenderState::DestBlend, std::uint32_t(overbright ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
        if (overbright) {
            setRender(gfx::RenderState::AlphaTestEnable, 0);
            setRender(gfx::RenderState::AlphaRef, 0);
        }
        disableStageOne();
        setRender(gfx::RenderState::AlphaBlendEnable, 1);
        return;
    }
    gfx::Surface* surface = bindBucketTexture(*bucket);
    // A missing texture alone does not stop the bind; it ends here only when the device is gone as
    // well.
    if (!surface && !ready())
        return;
    const std::uint32_t flags = bucket->flags;
    const bool keyed = (flags & MaterialBucket::TexelFormat) == d3d6rasterizer::keyedTexels;
    const bool sharp = (flags & MaterialBucket::SharpFilter) != 0;
    const bool clampU = (flags & MaterialBucket::ClampU) != 0;
    const bool clampV = (flags & MaterialBucket::ClampV) != 0;
    setRender(gfx::RenderState::AlphaRef, 0);
    // Both stages sample the same texture. Stage 0 is point sampled and supplies the alpha, which
    // stage 1 passes on unchanged, so the key's edges stay hard. Stage 1 supplies the colour,
    // normally filtered, and replaces that of stage 0. With reference 0 and Greater, alpha 0 is
    // dropped and alpha 1 is drawn.
    if (twoStage_ && keyed) {
        if (!bindTexture(1, surface, *bucket))
            return;
        setRender(gfx::RenderState::AlphaTestEnable, 1);
        setRender(gfx::RenderState::AlphaFunc, std::uint32_t(gfx::Compare::Greater));
        stageOps(0, gfx::TextureOp::Modulate, gfx::kArgTexture, gfx::TextureOp::Modulate, gfx::kArgTexture, gfx::kArgDiffuse);
        stageOps(1, gfx::TextureOp::Modulate, gfx::kArgTexture, gfx::TextureOp::SelectArg2, gfx::kArgTexture, gfx::kArgCurrent);
        stageFilters(0, false);
        stageFilters(1, !sharp);
        stageAddress(0, clampU, clampV);
        stageAddress(1, clampU, clampV);
    } else {
        setRender(gfx::RenderState::AlphaTestEnable, keyed && !twoStage_ ? 1 : 0);
        if (keyed)
            setRender(gfx::RenderState::AlphaFunc, std::uint32_t(gfx::Compare::Greater));
        stageOps(0, gfx::TextureOp::Modulate, gfx::kArgTexture, gfx::TextureOp::Modulate, gfx::kArgTexture, gfx::kArgDiffuse);
        // A keyed bucket drawn earlier may have left stage 1 running with its own texture, which
        // would otherwise colour this one.
        if (twoStage_)
            disableStageOne();
        // With one stage, the same filter serves colour and alpha, so a keyed texture is smoothed
        // at its edges too unless the bucket asks for sharp filtering.
        stageFilters(0, !sharp);
        stageAddress(0, clampU, clampV);
    }
    setRender(gfx::RenderState::SrcBlend, std::uint32_t(gfx::Blend::SrcAlpha));
    setRender(gfx::RenderState::DestBlend,
              std::uint32_t(flags & MaterialBucket::Additive ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
    // Buckets with 16-bit texels switch the device's colour key off, leaving the alpha test to
    // drop their keyed texels.
    setRender(gfx::RenderState::ColorKeyEnable, flags & MaterialBucket::Texels16 ? 0 : 1);
    setRender(gfx::RenderState::AlphaBlendEnable, 1);
}
