// The Direct3D 7 back end's state blocks, depth states, texture detail and texture surfaces.
#include "render/D3D7Rasterizer.h"

#include "platform/gfx/Device.h"
#include "render/DirectXTextureCache.h"
#include "render/MipLevelRule.h"

#include <cstdio>

using namespace gfx;

// Each slot is zeroed even when the device is already gone, so a stale handle is not left behind
// and a second call finds nothing to delete.
void D3D7Rasterizer::deleteStateBlocks()
{
    for (std::uint32_t& handle : blocks_) {
        if (handle && device_)
            device_->deleteStateBlock(handle);
        handle = 0;
    }
}

// Between beginStateBlock and endStateBlock the device records the states it is given into a block
// instead of applying them. The slot for this block is overwritten without deleting what it held,
// so makeStateBlocks empties the slots first. A state that fails to set makes the whole block
// fail.
bool D3D7Rasterizer::recordBlock(Block block, bool multiPass)
{
    if (!device_ || failed(device_->beginStateBlock()))
        return false;
    bool ok = true;
    // The device call stands before "&& ok", so the remaining states are still sent after a
    // failure while ok stays false.
    auto rs = [&](RenderState s, std::uint32_t v) { ok = succeeded(device_->setRenderState(s, v)) && ok; };
    auto ss = [&](std::uint32_t stage, StageState s, std::uint32_t v) {
        ok = succeeded(device_->setTextureStageState(stage, s, v)) && ok;
    };
    auto both = [&](StageState s, std::uint32_t v) {
        ss(0, s, v);
        if (multiPass)
            ss(1, s, v);
    };
    auto modulate = [&](std::uint32_t stage) {
        ss(stage, StageState::ColorOp, std::uint32_t(TextureOp::Modulate));
        ss(stage, StageState::ColorArg1, kArgTexture);
        ss(stage, StageState::ColorArg2, kArgDiffuse);
        ss(stage, StageState::AlphaOp, std::uint32_t(TextureOp::Modulate));
        ss(stage, StageState::AlphaArg1, kArgTexture);
        ss(stage, StageState::AlphaArg2, kArgDiffuse);
    };
    auto filters = [&](std::uint32_t stage, bool linear) {
        ss(stage, StageState::MagFilter, linear ? kFilterLinear : kFilterPoint);
        ss(stage, StageState::MinFilter, linear ? kFilterLinear : kFilterPoint);
        ss(stage, StageState::MipFilter, linear ? kMipLinear : kMipPoint);
    };
    // A single-stage set does not touch stage 1 at all; a two-stage set has to switch it off,
    // because ChromaKey leaves it in use.
    auto stageOneOff = [&]() {
        if (!multiPass)
            return;
        ss(1, StageState::ColorOp, std::uint32_t(TextureOp::Disable));
        ss(1, StageState::AlphaOp, std::uint32_t(TextureOp::Disable));
        ok = succeeded(device_->setTexture(1, nullptr)) && ok;
    };
    auto blend = [&](Blend destination) {
        rs(RenderState::SrcBlend, std::uint32_t(Blend::SrcAlpha));
        rs(RenderState::DestBlend, std::uint32_t(destination));
    };
    switch (block) {
    case ChromaKey:
        rs(RenderState::AlphaTestEnable, 1);
        rs(RenderState::AlphaFunc, std::uint32_t(Compare::Greater));
        modulate(0);
        if (multiPass) {
            // Stage 1 computes texture times diffuse afresh, so its colour replaces that of stage
            // 0. The three lines after it override the alpha half of modulate and pass the alpha
            // of stage 0 through. Colour can then be filtered smoothly in stage 1 while the key's
            // alpha comes from point-sampled texels in stage 0.
            modulate(1);
            ss(1, StageState::AlphaOp, std::uint32_t(TextureOp::SelectArg2));
            ss(1, StageState::AlphaArg1, kArgTexture);
            ss(1, StageState::AlphaArg2, kArgCurrent);
            filters(0, false);
        }
        break;
    case Textured:
        rs(RenderState::AlphaTestEnable, 0);
        modulate(0);
        stageOneOff();
        break;
    case Specular:
    case SolidColor:
        rs(RenderState::AlphaTestEnable, 0);
        // SelectArg2 takes the diffuse colour and alpha and ignores the texture. The two blocks
        // differ only in the destination factor: with source 100 at alpha 0.5 over 60, Specular
        // gives 50 + 60 = 110 and SolidColor gives 50 + 30 = 80.
        ss(0, StageState::ColorOp, std::uint32_t(TextureOp::SelectArg2));
        ss(0, StageState::ColorArg1, kArgTexture);
        ss(0, StageState::ColorArg2, kArgDiffuse);
        ss(0, StageState::AlphaOp, std::uint32_t(TextureOp::SelectArg2));
        ss(0, StageState::AlphaArg1, kArgTexture);
        ss(0, StageState::AlphaArg2, kArgDiffuse);
        stageOneOff();
        blend(block == Specular ? Blend::One : Blend::InvSrcAlpha);
        break;
    case AdditiveBlend:
        blend(Blend::One);
        break;
    case NormalBlend:
        blend(Blend::InvSrcAlpha);
        break;
    case SmoothKey:
        // With two stages the point filter serves the alpha and the linear filter the colour. A
        // single stage has one filter for both, so the alpha is smoothed as well.
        if (multiPass) {
            filters(0, false);
            filters(1, true);
        } else {
            filters(0, true);
        }
        break;
    case SharpKey:
        filters(0, false);
        if (multiPass)
            filters(1, false);
        break;
    case Smooth:
    case Sharp:
        filters(0, block == Smooth);
        break;
    case ClampUKey:
    case ClampVKey:
    case WrapUKey:
    case WrapVKey:
    case ClampU:
    case ClampV:
    case WrapU:
    case WrapV: {
        // The arithmetic relies on the eight address blocks being consecutive in the order of
        // these labels. WrapV is then 7 past ClampUKey, and 7 % 4 = 3 selects AddressV with
        // wrapping. The first four, the Key variants, also set stage 1 when there are two stages.
        const int kind = (block - ClampUKey) % 4;
        const bool twoStages = multiPass || block < ClampU;
        const StageState s = (kind == 0 || kind == 2) ? StageState::AddressU : StageState::AddressV;
        const std::uint32_t v = kind < 2 ? kAddressClamp : kAddressWrap;
        ss(0, s, v);
        if (twoStages && multiPass)
            ss(1, s, v);
        break;
    }
    default:
        break;
    }
    (void)both;
    std::uint32_t handle = 0;
    // Recording must be closed even if a state failed, or the device would go on recording
    // whatever is set next. A block that closed properly but lacks a state is deleted again.
    const Result r = device_->endStateBlock(&handle);
    if (failed(r) || !ok) {
        if (succeeded(r) && handle)
            device_->deleteStateBlock(handle);
        blocks_[block] = 0;
        return false;
    }
    blocks_[block] = handle;
    return true;
}

// Binds one texture to both stages and asks the device whether it can draw that setup in one pass.
// The caller must have checked device_. On refusal the ChromaKey block is deleted and its slot
// cleared, so makeStateBlocks can record the single-stage form there.
bool D3D7Rasterizer::validateMultiPass()
{
    TextureRequest request;
    request.bitmapId = 1286;
    request.frame = 0;
    request.flags = 4;
    Surface* texture = cache_ ? cache_->getTexture(request) : nullptr;
    device_->setTexture(0, texture);
    device_->setTexture(1, texture);
    for (std::uint32_t stage = 0; stage < 2; ++stage) {
        device_->setTextureStageState(stage, StageState::AddressU, kAddressClamp);
        device_->setTextureStageState(stage, StageState::AddressV, kAddressClamp);
    }
    device_->setTextureStageState(1, StageState::MagFilter, kFilterLinear);
    device_->setTextureStageState(1, StageState::MinFilter, kFilterLinear);
    device_->setTextureStageState(1, StageState::MipFilter, kMipLinear);
    std::uint32_t passes = 0;
    const Result r = device_->validateDevice(&passes);
    if (succeeded(r) && passes < 2)
        return true;
    device_->setTexture(1, nullptr);
    if (blocks_[ChromaKey])
        device_->deleteStateBlock(blocks_[ChromaKey]);
    blocks_[ChromaKey] = 0;
    return false;
}

// A multiPassChromakey of 0 asks for one stage. With 1, two stages are used without asking the
// device, and a failure to record them is final. Other values try two stages and drop quietly to
// one if recording or validation fails.
bool D3D7Rasterizer::makeStateBlocks(bool report)
{
    if (!device_)
        return false;
    deleteStateBlocks();
    // Inside this function the lambda hides the free failed() that tests a Result.
    auto failed = [&](const char* message) {
        if (report)
            fail(message, kGeneric);
        return false;
    };
    const int setting = settings_.multiPassChromakey;
    twoStage_ = setting != 0;
    if (twoStage_) {
        const bool made = recordBlock(ChromaKey, true);
        const bool kept = made && (setting == 1 || validateMultiPass());
        if (!kept) {
            twoStage_ = false;
            if (setting == 1)
                return failed("Unable to create ChromaKey state block!");
        }
    }
    if (!twoStage_ && !recordBlock(ChromaKey, false))
        return failed("Unable to create ChromaKey state block!");
    // twoStage_ is settled from here on, so the remaining blocks are recorded for the same number
    // of stages as ChromaKey.
    if (!recordBlock(Textured, twoStage_))
        return failed("Unable to create Textured state block!");
    if (!recordBlock(Specular, twoStage_))
        return failed("Unable to create Specular state block!");
    if (!recordBlock(SolidColor, twoStage_))
        return failed("Unable to create Solid Color state block!");
    bool additional = true;
    // Each remaining block is attempted even after one has failed, since recordBlock is called
    // before "&& additional".
    for (int b = AdditiveBlend; b < BlockCount; ++b)
        additional = recordBlock(static_cast<Block>(b), twoStage_) && additional;
    if (!additional)
        return failed("Unable to create Additional state blocks!");
    return true;
}
void D3D7Rasterizer::enableDepthBuffer(int mode)
{
    if (asleep_ || !device_)
        return;
    // Any mode other than 0 means on, and wBuffer_ decides between Z (1) and W (2). These are the
    // values ZEnable itself takes.
    int wanted = mode == 0 ? 0 : (wBuffer_ ? 2 : 1);
    if (wanted == depthMode_)
        return;
    const char* failure = wanted == 2 ? "Unable to enable W buffer!"
                          : wanted == 1 ? "Unable to enable Z buffer!"
                                        : "Unable to disable Z buffer!";
    depthMode_ = wanted;
    const Result r = device_->setRenderState(RenderState::ZEnable, std::uint32_t(wanted));
    if (failed(r))
        fail(failure, r);
}

void D3D7Rasterizer::disableDepthBuffer()
{
    enableDepthBuffer(0);
}

void D3D7Rasterizer::setDepthWrite(bool on)
{
    if (asleep_ || !device_ || on == depthWrite_)
        return;
    depthWrite_ = on;
    const Result r = device_->setRenderState(RenderState::ZWriteEnable, on ? 1 : 0);
    if (failed(r)) {
        char text[64];
        std::snprintf(text, sizeof text, "Unable to set Z buffer writable to %d!", on ? 1 : 0);
        fail(text, r);
    }
}

void D3D7Rasterizer::setDepthCompare(int compare)
{
    if (asleep_ || !device_ || compare == depthCompare_)
        return;
    // An out-of-range value is remembered but not sent, so the next valid one differs from it and
    // does reach the device.
    depthCompare_ = compare;
    if (compare < 0 || compare > 7)
        return;
    // Direct3D numbers its comparisons from 1, so 0 to 7 become 1 to 8; 3, for example, is sent as
    // 4, less-or-equal.
    const Result r = device_->setRenderState(RenderState::ZFunc, std::uint32_t(compare + 1));
    if (failed(r))
        fail(nullptr, r);
}

void D3D7Rasterizer::setTextureDetail(int detail)
{
    if (asleep_)
        return;
    // Values are clamped to 0 to 3, so -2 becomes 0 and 7 becomes 3. The surfaces must know the
    // new detail before makeCache runs, and appliedBucket_ is cleared so that it does not carry
    // over from the old cache.
    textureDetail_ = detail < 0 ? 0 : detail > 3 ? 3 : detail;
    surfaces_.setTextureDetail(textureDetail_);
    appliedBucket_ = nullptr;
    cache_.reset();
    makeCache();
}

int D3D7Rasterizer::mipLevelsToSkip(const TextureSourceInfo& info)
{
    // The leading :: is needed to reach the free function, as the plain name would find this
    // member.
    return ::mipLevelsToSkip(textureDetail_, info);
}

void D3D7Rasterizer::splitMipLevels(const TextureSourceInfo& info, int& skip, int& kept)
{
    ::splitMipLevels(textureDetail_, info, skip, kept);
}

Surface* D3D7Rasterizer::createTextureSurface(int bitmapId, int frame)
{
    if (asleep_ || !dd_)
        return nullptr;
    return surfaces_.createTextureSurface(bitmapId, frame);
}

Surface* D3D7Rasterizer::reloadTextureSurface(Surface* surface, int bitmapId, int frame)
{
    // No surface is handed on while asleep or without dd_; the caller gets null and must cope with
    // it.
    if (asleep_ || !dd_)
        return nullptr;
    return surfaces_.reloadTextureSurface(surface, bitmapId, frame);
}

std::vector<std::uint8_t> D3D7Rasterizer::readBitmapFrame(int bitmapId, int frame)
{
    return surfaces_.readBitmapFrame(bitmapId, frame);
}
