// The older generation's objects: DirectDraw 4 and Direct3D 3 reached through their queries, the
// Direct3D 3 device with its two descriptions, viewport objects and textures bound through their
// Texture2 interface.

#include "platform/gfx/Device3.h"
#include "platform/gfx/DeviceViewport.h"
#include "platform/gfx/Direct3D3.h"
#include "platform/gfx/DirectDraw4.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture2.h"
#include "tests/platform/gfx/GfxFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace gfx;
using gfxtest::kHeight;
using gfxtest::kWidth;

// Walks both creation paths and checks that each object hands out only the interfaces of its own
// generation, then uses the injected failures to imitate machines where one or both entry points
// do not work.
TEST(Direct3D3, EachGenerationAnswersOnlyItsOwnInterfaces)
{
    failureInjection().reset();
    DirectDraw* older = nullptr;
    ASSERT_EQ(directDrawCreate(nullptr, &older), kOk) << "no OpenGL 3.3 context";
    Direct3D* d3d7 = nullptr;
    EXPECT_EQ(older->queryDirect3D(&d3d7), kNoInterface);
    DirectDraw4* dd4 = nullptr;
    ASSERT_EQ(older->queryDirectDraw4(&dd4), kOk);
    // release returns the references that remain. The query added one for dd4, so dropping the
    // original leaves 1 and the object lives on through dd4.
    EXPECT_EQ(older->release(), 1u) << "the DirectDraw 4 interface keeps the object";
    Direct3D3* d3d3 = nullptr;
    ASSERT_EQ(dd4->queryDirect3D3(&d3d3), kOk);
    Device* device7 = nullptr;
    EXPECT_EQ(d3d3->createDevice(DeviceType::Hardware, nullptr, &device7), kNoInterface);
    d3d3->release();
    dd4->release();

    DirectDraw* newer = nullptr;
    ASSERT_EQ(directDrawCreateEx(nullptr, &newer), kOk);
    EXPECT_EQ(newer->queryDirectDraw4(&dd4), kNoInterface);
    newer->release();

    // A runtime of the older generation: only directDrawCreateEx is missing.
    failureInjection().failDirectDrawCreateEx = true;
    EXPECT_EQ(directDrawCreateEx(nullptr, &newer), kNoDirectDrawHardware);
    ASSERT_EQ(directDrawCreate(nullptr, &older), kOk);
    older->release();
    // The earlier flag is still set, so from here on both entry points fail.
    failureInjection().failDirectDrawCreate = true;
    EXPECT_EQ(directDrawCreate(nullptr, &older), kNoDirectDrawHardware);
    // The injection settings are shared by the whole process. Without this reset a later test
    // could inherit the failures.
    failureInjection().reset();
}

// Like GfxFixture but built on the DirectDraw 4 path, without a Z-buffer and without a device: the
// test creates its own devices on the back buffer, and TearDown releases whichever one the member
// holds at the end.
class Device3Draw : public ::testing::Test {
protected:
    void SetUp() override
    {
        failureInjection().reset();
        DirectDraw* object = nullptr;
        ASSERT_EQ(directDrawCreate(nullptr, &object), kOk) << "no OpenGL 3.3 context";
        ASSERT_EQ(object->queryDirectDraw4(&dd), kOk);
        // dd holds its own reference after the query, so the creating interface is no longer
        // needed.
        object->release();
        gfxtest::makePrimaryChain(dd, primary, back);
        // A failed ASSERT in makePrimaryChain leaves only that function. This check stops SetUp
        // from going on with null surfaces.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(dd->queryDirect3D3(&d3d), kOk);
    }
    void TearDown() override
    {
        // Users go before what they use: device, interface, surfaces, and the DirectDraw object
        // last. The null check covers a SetUp that stopped halfway.
        for (Object* o : std::initializer_list<Object*>{device, d3d, back, primary, dd})
            if (o)
                o->release();
        failureInjection().reset();
    }
    // Returns 0xRRGGBB with the top byte masked off, since that byte carries no colour to compare.
    // Rows are found through the pitch, which may be larger than width * 4.
    std::uint32_t pixel(int x, int y)
    {
        SurfaceDesc desc;
        EXPECT_EQ(back->lock(nullptr, &desc, kLockWait | kLockReadOnly, nullptr), kOk);
        std::uint32_t v = 0;
        std::memcpy(&v, static_cast<const std::uint8_t*>(desc.surface) + std::size_t(y) * desc.pitch + x * 4, 4);
        back->unlock(nullptr);
        return v & 0xFFFFFF;
    }

    DirectDraw4* dd = nullptr;
    Direct3D3* d3d = nullptr;
    Surface* primary = nullptr;
    Surface* back = nullptr;
    Device3* device = nullptr;
};

TEST_F(Device3Draw, DescriptionsViewportsAndTexturesThroughTheirInterface)
{
    // A software device describes itself in the software description only.
    ASSERT_EQ(d3d->createDevice3(DeviceType::Software, back, &device), kOk);
    DeviceDesc3 hardware, software;
    ASSERT_EQ(device->getCaps(&hardware, &software), kOk);
    EXPECT_EQ(hardware.colourModel, 0u);
    EXPECT_EQ(software.colourModel, kColourModelRgb);
    // Released before the member is reused, because TearDown knows only the last device stored in
    // it.
    device->release();
    ASSERT_EQ(d3d->createDevice3(DeviceType::Hardware, back, &device), kOk);
    ASSERT_EQ(device->getCaps(&hardware, &software), kOk);
    EXPECT_EQ(hardware.colourModel, kColourModelRgb);
    EXPECT_NE(hardware.devCaps & kDevCapsTextureVideoMemory, 0u);
    EXPECT_NE(hardware.triRasterCaps & kRasterCapsWBuffer, 0u);
    EXPECT_LT(hardware.guardBandLeft, -1.0f);

    // The viewport object is the device's viewport: a clear through it covers its rectangle.
    DeviceViewport* viewport = nullptr;
    ASSERT_EQ(d3d->createViewport(&viewport), kOk);
    ViewportDesc2 rect;
    rect.width = kWidth;
    rect.height = kHeight;
    // A viewport that belongs to no device has nothing to clear, so the call must fail until
    // addViewport has run.
    EXPECT_EQ(viewport->clear2(0, nullptr, kClearTarget, 0, 1.0f, 0), kInvalidParams) << "not added yet";
    ASSERT_EQ(device->addViewport(viewport), kOk);
    viewport->release(); // the device holds it
    ASSERT_EQ(viewport->setViewport2(&rect), kOk);
    // The rectangle is set and the viewport made current only after it was added; the clear below
    // relies on both.
    ASSERT_EQ(device->setCurrentViewport(viewport), kOk);
    // Starts one pixel outside the top left corner, so the clear has to clip it instead of
    // refusing it. The pixel read back is the far corner, (63, 47).
    const Rect whole{-1, -1, int(kWidth), int(kHeight)};
    ASSERT_EQ(viewport->clear2(1, &whole, kClearTarget, 0xFF0000FFu, 1.0f, 0), kOk);
    EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), 0x0000FFu);
    EXPECT_EQ(device->setRenderState(RenderState::SubPixel, 1), kOk);

    // A 2 x 2 texture bound through its Texture2 interface, which keeps the surface alive.
    SurfaceDesc tdesc;
    tdesc.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    tdesc.width = tdesc.height = 2;
    tdesc.pixelFormat = gfxtest::format8888();
    tdesc.caps.caps = kCapsTexture;
    Surface* surface = nullptr;
    ASSERT_EQ(dd->createSurface(&tdesc, &surface, nullptr), kOk);
    SurfaceDesc locked;
    ASSERT_EQ(surface->lock(nullptr, &locked, kLockWait, nullptr), kOk);
    for (int y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 2; ++x) {
            const std::uint32_t green = 0xFF00FF00u;
            // Written texel by texel at four bytes each, stepping rows by the pitch the lock
            // returned.
            std::memcpy(static_cast<std::uint8_t*>(locked.surface) + y * locked.pitch + x * 4, &green, 4);
        }
    surface->unlock(nullptr);
    Texture2* texture = nullptr;
    ASSERT_EQ(surface->queryTexture2(&texture), kOk);
    // The remaining reference is the one held by the Texture2 interface, so the surface outlives
    // its own pointer here.
    EXPECT_EQ(surface->release(), 1u);
    Texture2* notTexture = nullptr;
    // The back buffer was not created with the texture capability and therefore has no such
    // interface.
    EXPECT_EQ(back->queryTexture2(&notTexture), kNoInterface);
    ASSERT_EQ(device->setTexture(0, texture), kOk);
    // From here the device's binding is the last thing keeping the texture alive until the draw.
    texture->release();
    device->setRenderState(RenderState::CullMode, kCullNone);
    // This chain has no Z-buffer attached, so depth testing is turned off.
    device->setRenderState(RenderState::ZEnable, kZbFalse);
    ASSERT_EQ(device->beginScene(), kOk);
    // A 16 x 16 square in the top left corner with a white diffuse colour, so the texture's green
    // comes through unchanged. Pixel (8, 8) is inside it, and (30, 30) still shows the blue of the
    // viewport clear.
    const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
                                  {16, 0, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 0},
                                  {16, 16, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 1},
                                  {0, 16, 0.5f, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 1}};
    ASSERT_EQ(device->drawPrimitive(Primitive::TriangleFan, kFvfScreenVertex, quad, 4, 0x1C), kOk);
    device->endScene();
    EXPECT_EQ(pixel(8, 8), 0x00FF00u);
    EXPECT_EQ(pixel(30, 30), 0x0000FFu);
    // The cast gives the null a Texture2 type, and unbinding that way must succeed just as binding
    // did.
    EXPECT_EQ(device->setTexture(0, static_cast<Texture2*>(nullptr)), kOk);
}

} // namespace
