// The Direct3D 6 back end over the GL device: the reference scene, the state shadow, the two-stage
// chroma key choice and failures that show only the result text.

#include "tests/render/directx/DirectXRasterizerFixture.h"

#include "platform/gfx/Device3.h"
#include "platform/gfx/DirectDraw4.h"

namespace {

using namespace dxtest;
using gfx::failureInjection;
using gfx::RenderState;

class D3D6 : public D3D7 {
protected:
    void SetUp() override
    {
        D3D7::SetUp();
        sixth = true;
        // A second 8-bit keyed texture of the first one's format.
        bitmaps.add(2004, 2, 0, false, true, std::vector<std::uint8_t>(16, 30));
    }
    D3D6Rasterizer& d3d6() { return static_cast<D3D6Rasterizer&>(*rasterizer); }
};

TEST_F(D3D6, ReferenceSceneDrawsAsTheFormulasSay)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(rasterizer->ready());
    // The whole screen is the device's current viewport object, which the scene is cleared through.
    gfx::ViewportDesc2 desc;
    ASSERT_NE(d3d6().viewport(), nullptr);
    ASSERT_EQ(d3d6().viewport()->getViewport2(&desc), gfx::kOk);
    EXPECT_EQ(desc.width, std::uint32_t(W));
    EXPECT_EQ(desc.height, std::uint32_t(H));
    EXPECT_EQ(d3d6().viewport()->device(), d3d6().device3());
    EXPECT_EQ(d3d6().device3()->currentViewport(), d3d6().viewport());
    // The objects are the older generation's: no Direct3D 7 interface, the sub-pixel state on.
    gfx::Direct3D* newer = nullptr;
    EXPECT_EQ(d3d6().directDraw4()->queryDirect3D(&newer), gfx::kNoInterface);
    std::uint32_t subPixel = 0;
    ASSERT_EQ(d3d6().device3()->getRenderState(RenderState::SubPixel, &subPixel), gfx::kOk);
    EXPECT_EQ(subPixel, 1u);
    referenceScene();
    // A vertex-buffer result is not in this back end's table: asleep without a box.
    testing::internal::CaptureStderr();
    rasterizer->resultText(0x8876080Fu);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(rasterizer->asleep());
    rasterizer->printDebugPage();
    EXPECT_NE(rasterizer->debugPage()[0].find("DirectX6 Rasterizer Info"), std::string::npos);
    EXPECT_NE(rasterizer->debugPage()[13].find("DirectX6 Texture Cache Info"), std::string::npos);
}

TEST_F(D3D6, BindsSetOnlyChangedStatesAndKeyEightBitTextures)
{
    ASSERT_TRUE(start());
    rasterizer->beginScene();
    const auto colourKey = [&] { return d3d6().shadowed(-1, std::uint32_t(RenderState::ColorKeyEnable)); };
    select(2001);
    rasterizer->applyBucketState(0);
    EXPECT_EQ(colourKey(), 1);
    // Another bucket with equal flags: only its texture is bound.
    const int before = d3d6().stateChanges();
    select(2004);
    rasterizer->applyBucketState(0);
    EXPECT_EQ(d3d6().stateChanges(), before);
    // 16-bit texels draw without the colour key.
    select(2002);
    rasterizer->applyBucketState(0);
    EXPECT_EQ(colourKey(), 0);
    EXPECT_GT(d3d6().stateChanges(), before);
    // Overbright copies add; the line state turns stage 0 off.
    rasterizer->applyBucketState(1);
    EXPECT_EQ(d3d6().shadowed(-1, std::uint32_t(RenderState::DestBlend)), std::int64_t(gfx::Blend::One));
    rasterizer->emitLine({0, 10, 0}, {1, 10, 1}, 0xFFFFFFFF);
    EXPECT_EQ(d3d6().shadowed(0, std::uint32_t(gfx::StageState::ColorOp)), std::int64_t(gfx::TextureOp::Disable));
    rasterizer->endScene();
    // A mode change starts again from the initial states.
    rasterizer->setDisplayMode(W, H, 32);
    ASSERT_TRUE(rasterizer->ready());
    EXPECT_EQ(d3d6().shadowed(-1, std::uint32_t(RenderState::DestBlend)), std::int64_t(gfx::Blend::InvSrcAlpha));
    EXPECT_EQ(d3d6().shadowed(1, std::uint32_t(gfx::StageState::AlphaOp)), std::int64_t(gfx::TextureOp::SelectArg1));
}

TEST_F(D3D6, TwoStageChromaKeyBySettingAndValidation)
{
    struct Case {
        int setting;
        std::uint32_t passes;
        bool twoStage;
    };
    for (const Case c : {Case{0, 1, false}, Case{1, 2, true}, Case{2, 1, true}, Case{2, 2, false}}) {
        SCOPED_TRACE(c.setting * 10 + int(c.passes));
        failureInjection().reset();
        failureInjection().validatePasses = c.passes;
        D3D7Settings settings;
        settings.multiPassChromakey = c.setting;
        ASSERT_TRUE(start(settings));
        EXPECT_EQ(rasterizer->twoStage(), c.twoStage);
        // Wake keeps the flag without validating again.
        failureInjection().validatePasses = 2;
        rasterizer->Sleep();
        rasterizer->Wake();
        ASSERT_TRUE(rasterizer->ready());
        EXPECT_EQ(rasterizer->twoStage(), c.twoStage);
    }
}

TEST_F(D3D6, FailuresShowOnlyTheResultTextAndWakeRestores)
{
    const std::function<void()> cases[] = {
        [] { failureInjection().failDirectDrawCreate = true; },
        [] { failureInjection().failQueryDirect3D = true; },
        [] { failureInjection().failDisplayMode = true; },
        [] { failureInjection().noZFormats = true; },
        [] { failureInjection().failViewport = 1; },
        [] { failureInjection().failZSurfaceCreate = 1; }, // no second try at the display's depth
    };
    for (const auto& inject : cases) {
        failureInjection().reset();
        inject();
        testing::internal::CaptureStderr();
        const bool started = start();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(started);
        EXPECT_FALSE(rasterizer->ready());
        EXPECT_EQ(err.find("Unable to"), std::string::npos) << err;
        EXPECT_NE(err.find("DirectX Error!"), std::string::npos) << err;
        rasterizer->beginScene();
        select(Material::Untextured);
        quad(0, 0, 1, 10, 0xFFFFFF);
        rasterizer->flush(15);
        rasterizer->endScene();
        failureInjection().reset();
        rasterizer->Wake();
        EXPECT_TRUE(rasterizer->ready());
        rasterizer.reset();
    }
}

} // namespace
