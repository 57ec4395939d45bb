// The Direct3D 7 back end's life: start-up, mode change, state blocks, presentation, depth states,
// sleep and wake.
#include "render/D3D7Rasterizer.h"

#include "core/CrashBox.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/Palette.h"
#include "platform/gfx/Surface.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBox.h"
#include "render/D3D7FogTable.h"
#include "render/DeviceListDialog.h"
#include "render/DirectXTextureCache.h"
#include "render/TextureBitmapSource.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace gfx;

namespace d3d7rasterizer {

constexpr const char* errorCaption = "Tavorin:Orvalis Error!";

// Nulls the pointer along with the release, so teardown paths that overlap, such as releaseAll
// after Sleep, can run twice without releasing an object again.
template <typename T>
void releaseInto(T*& object)
{
    if (object) {
        object->release();
        object = nullptr;
    }
}

// Finds the GUID of a device whose driver name or "description (driver name)" is the text.
struct DeviceMatch {
    const char* text = nullptr;
    Guid guid;
    bool found = false;
};

// Enumeration callback: false ends the search at the first match, true goes on. The comparison is
// exact, including case, and a device listed without a GUID yields a default one.
bool matchDevice(const Guid* guid, const char* description, const char* driverName, void* context, void*)
{
    auto* match = static_cast<DeviceMatch*>(context);
    char both[512];
    std::snprintf(both, sizeof both, "%s (%s)", description ? description : "", driverName ? driverName : "");
    if ((driverName && std::string(driverName) == match->text) || std::string(both) == match->text) {
        match->guid = guid ? *guid : Guid{};
        match->found = true;
        return false;
    }
    return true;
}

} // namespace d3d7rasterizer

bool parseDeviceGuid(const std::string& text, Guid& out)
{
    // Numbers are collected here first, so out changes only after all eleven have passed.
    std::uint64_t parts[11];
    const char* p = text.c_str();
    for (int i = 0; i < 11; ++i) {
        while (*p == ' ')
            ++p;
        // strtoull would accept a sign and wrap "-1" to a huge value, so the first character has
        // to be a digit.
        if (*p < '0' || *p > '9')
            return false;
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(p, &end, 10);
        // The first part is 32 bits wide, the next two 16 and the last eight 8: 70000 passes as
        // the first number but is refused as the second.
        const std::uint64_t limit = i == 0 ? 0xFFFFFFFFull : i < 3 ? 0xFFFFull : 0xFFull;
        if (errno == ERANGE || value > limit)
            return false;
        parts[i] = value;
        p = end;
        while (*p == ' ')
            ++p;
        // A comma must follow each of the first ten numbers; after the eleventh, only spaces may
        // come before the end of the text.
        if (i < 10 && *p++ != ',')
            return false;
    }
    if (*p != '\0')
        return false;
    out.data1 = static_cast<std::uint32_t>(parts[0]);
    out.data2 = static_cast<std::uint16_t>(parts[1]);
    out.data3 = static_cast<std::uint16_t>(parts[2]);
    for (int i = 0; i < 8; ++i)
        out.data4[i] = static_cast<std::uint8_t>(parts[3 + i]);
    return true;
}

// A fan of n vertices becomes n - 2 triangles, or 3 * (n - 2) indices (5 vertices give 9), so
// three indices per pool vertex are enough for a full pool.
D3D7Rasterizer::D3D7Rasterizer(win::HWND window, D3D7Settings settings)
    : window_(window), settings_(std::move(settings)), batches_(BatchCount), pool_(PoolVertices),
      runVertices_(PoolVertices), runIndices_(3 * PoolVertices)
{
    // Chains the batches into the free list. The links point into the vector's own storage, so
    // batches_ must not be resized afterwards.
    for (int i = 0; i < BatchCount; ++i)
        batches_[std::size_t(i)].next = i + 1 < BatchCount ? &batches_[std::size_t(i) + 1] : nullptr;
    free_ = &batches_[0];
    for (int i = 0; i < 256; ++i)
        gamePalette_[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    setCurrentDirectXRasterizer(this);
}

D3D7Rasterizer::~D3D7Rasterizer()
{
    sleeping_ = true; // reports here only show the result text
    if (dd_) {
        Result r = dd_->setCooperativeLevel(window_, kCoopNormal);
        if (failed(r))
            showDirectXResult(r);
        r = dd_ ? dd_->restoreDisplayMode() : kOk;
        if (failed(r))
            showDirectXResult(r);
    }
    // The fog table lets go of the device and the base's fogTable_ alias is cleared before the
    // owner is destroyed; the cache goes before the DirectDraw objects.
    if (fog_)
        fog_->attachDevice(nullptr);
    fogTable_ = nullptr;
    fog_.reset();
    cache_.reset();
    releaseAll();
    showCursorOnce();
    // Another rasterizer may have registered itself since, and its registration must survive.
    if (currentDirectXRasterizer() == this)
        setCurrentDirectXRasterizer(nullptr);
}

void D3D7Rasterizer::setTextureBitmaps(TextureBitmapSource* bitmaps)
{
    // Stored first, because both attach calls below pass bitmaps_ on.
    bitmaps_ = bitmaps;
    attachSurfaces();
    if (cache_)
        cache_->attach(this, bitmaps_);
}

// Sleep comes before the box so that the message appears on the restored desktop, not behind a
// full-screen surface. It also releases the device and surfaces, so a caller must test asleep_ or
// return before it touches them again. Without a message, or when quiet, only the result is
// reported here.
void D3D7Rasterizer::fail(const char* message, Result result)
{
    if (message && !quiet_) {
        Sleep();
        win::messageBox(nullptr, message, d3d7rasterizer::errorCaption, win::MB_ICONERROR);
    }
    resultText(result);
}

void D3D7Rasterizer::reportFailure(const char* message, Result result)
{
    fail(message, result);
}

bool D3D7Rasterizer::init(int width, int height, int depth)
{
    if (asleep_)
        return false;
    // The base call records the mode; open reads it back through screenWidth, screenHeight and
    // screenDepth once DirectDraw exists.
    Rasterizer::setDisplayMode(width, height, depth);
    if (settings_.promptForDevice) {
        deviceText_ = chooseRenderingDevice();
        // An empty choice opens nothing, so dd_ stays null and the check after this block makes
        // init return false.
        if (!deviceText_.empty() && !open(deviceText_.c_str()))
            return false;
    } else {
        // A malformed identifier is only logged: parseDeviceGuid leaves ddGuid_ as it was and
        // start-up goes on.
        if (!settings_.ddGuid.empty() && !parseDeviceGuid(settings_.ddGuid, ddGuid_))
            logMessage("DDGUID \"%s\" is not a device identifier; the primary display is used\n",
                       settings_.ddGuid.c_str());
        if (!settings_.d3dGuid.empty() && !parseDeviceGuid(settings_.d3dGuid, d3dGuid_))
            logMessage("D3DGUID \"%s\" is not a device identifier\n", settings_.d3dGuid.c_str());
        if (!open(nullptr))
            return false;
    }
    if (!dd_ || asleep_)
        return false;
    makePalette("Unable to initialize palette!");
    if (asleep_)
        return false;
    std::uint32_t fill = 0xFFFFFF00u;
    setFillMode(0, &fill);
    if (!fog_) {
        fog_ = std::make_unique<D3D7FogTable>();
        // The base works through this unowned pointer; fog_ keeps the object, which outlives Sleep
        // and Wake and is only attached to another device.
        fogTable_ = fog_.get();
    }
    fog_->attachDevice(device_);
    if (device_)
        readGuardBand();
    makeCache();
    if (!device_)
        return false;
    if (!makeStateBlocks(true))
        return false;
    // Set last, so that the setDisplayMode run from open above does not build state blocks before
    // init does.
    initialised_ = true;
    return true;
}

void D3D7Rasterizer::readGuardBand()
{
    // If the capabilities cannot be read, guardBand_ and the limits keep their earlier values. A
    // left limit of -2047 counts as a guard band, one of 0 does not.
    DeviceDesc desc;
    if (succeeded(device_->getCaps(&desc))) {
        guardLeft_ = desc.guardBandLeft;
        guardTop_ = desc.guardBandTop;
        guardRight_ = desc.guardBandRight;
        guardBottom_ = desc.guardBandBottom;
        guardBand_ = guardLeft_ < -1.0f;
    }
}

// Null or empty text, or a name that is not found, leaves ddGuid_ unchanged, which is how Wake
// reopens the device chosen at start-up.
void D3D7Rasterizer::matchDeviceText(const char* deviceText)
{
    if (deviceText && *deviceText) {
        d3d7rasterizer::DeviceMatch match;
        match.text = deviceText;
        directDrawEnumerateEx(d3d7rasterizer::matchDevice, &match, 7);
        if (match.found)
            ddGuid_ = match.guid;
    }
}

bool D3D7Rasterizer::open(const char* deviceText)
{
    matchDeviceText(deviceText);
    Result r = directDrawCreateEx(&ddGuid_, &dd_);
    // A GUID that no longer opens falls back to the default display driver.
    if (failed(r))
        r = directDrawCreateEx(nullptr, &dd_);
    if (failed(r)) {
        dd_ = nullptr;
        fail("Unable to create DirectDraw7 Object!", r);
        releaseAll();
        return false;
    }
    hideCursor();
    // Exclusive full-screen access has to be held before the mode change and the flipping chain
    // made in setDisplayMode.
    r = dd_->setCooperativeLevel(window_, kCoopFullscreen | kCoopExclusive | kCoopAllowModeX);
    if (failed(r)) {
        fail("Unable to set Fullscreen Exclusive Mode!", r);
        releaseAll();
        return false;
    }
    r = dd_->queryDirect3D(&d3d_);
    if (failed(r)) {
        d3d_ = nullptr;
        fail("Unable to get Direct3D7 interface!", r);
        releaseAll();
        return false;
    }
    setDisplayMode(screenWidth(), screenHeight(), screenDepth());
    // setDisplayMode returns nothing, so asleep_ is how a reported failure is seen here; callers
    // check device_ as well.
    return !asleep_;
}

// Releases in reverse order of creation: state blocks while their device still exists, the fog
// table's borrowed pointer before the device goes, and the Z-buffer detached from the back buffer
// before either is released.
void D3D7Rasterizer::releaseDevice()
{
    deleteStateBlocks();
    if (fog_)
        fog_->attachDevice(nullptr);
    d3d7rasterizer::releaseInto(device_);
    if (back_ && zbuffer_)
        back_->deleteAttachedSurface(0, zbuffer_);
    d3d7rasterizer::releaseInto(zbuffer_);
    d3d7rasterizer::releaseInto(back_);
    d3d7rasterizer::releaseInto(primary_);
}

void D3D7Rasterizer::releaseAll()
{
    releaseDevice();
    d3d7rasterizer::releaseInto(palette_);
    d3d7rasterizer::releaseInto(d3d_);
    d3d7rasterizer::releaseInto(dd_);
    // Takes the dead DirectDraw and palette pointers away from the texture surfaces; only the
    // bitmap source is kept.
    surfaces_.attach(nullptr, nullptr, bitmaps_, nullptr);
}

// Rebuilds everything that depends on the mode: flipping chain, Z-buffer, device, viewport,
// projection and render states. Does nothing while asleep or before open has made dd_.
void D3D7Rasterizer::setDisplayMode(int width, int height, int depth)
{
    if (asleep_ || !dd_)
        return;
    releaseDevice();
    Rasterizer::setDisplayMode(width, height, depth);
    Result r = dd_->setDisplayMode(std::uint32_t(width), std::uint32_t(height), std::uint32_t(depth), 0, 0);
    if (failed(r)) {
        char text[96];
        std::snprintf(text, sizeof text, "Unable to set Display Mode to %dx%dx%d!", width, height, depth);
        fail(text, r);
        releaseAll();
        return;
    }
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdBackBufferCount;
    desc.backBufferCount = 1;
    desc.caps.caps = kCapsPrimarySurface | kCapsFlip | kCapsComplex | kCaps3DDevice | kCapsVideoMemory;
    r = dd_->createSurface(&desc, &primary_, nullptr);
    if (failed(r)) {
        primary_ = nullptr;
        // The first report puts the rasterizer to sleep; there is nothing left to try then.
        fail("Unable to create Primary Surface in Video Memory!", r);
        // A reported failure with the box shown has already slept, so the system memory attempt
        // below is reached only when quiet_ is set.
        if (asleep_ || !dd_)
            return;
        desc.caps.caps &= ~kCapsVideoMemory;
        r = dd_->createSurface(&desc, &primary_, nullptr);
        if (failed(r)) {
            primary_ = nullptr;
            fail("Unable to create Primary Surface in System Memory!", r);
            releaseAll();
            return;
        }
    }
    // The back buffer is part of the primary's chain and is fetched, not created; the reference
    // gained here is given back in releaseDevice.
    SurfaceCaps backCaps{kCapsBackBuffer};
    r = primary_->getAttachedSurface(&backCaps, &back_);
    if (failed(r)) {
        back_ = nullptr;
        fail("Unable to retrieve Back Buffer!", r);
        releaseAll();
        return;
    }
    // The deepest format is tried first, then one matching the display depth, unless
    // depthFallback_ is off or the first failure put the rasterizer to sleep.
    if (!makeZBuffer(true) && (asleep_ || !depthFallback_ || !makeZBuffer(false)))
        return;
    if (asleep_)
        return;
    // The device may refuse the deepest Z-buffer even though the surface could be made. That
    // buffer is then detached and replaced by one of the display's depth before the second
    // attempt.
    if (!createDevice()) {
        if (asleep_)
            return;
        if (zbuffer_)
            back_->deleteAttachedSurface(0, zbuffer_);
        d3d7rasterizer::releaseInto(zbuffer_);
        if (!makeZBuffer(false)) {
            if (!asleep_)
                fail("Unable to create Z Buffer!", kOk);
            return;
        }
        if (asleep_ || !createDevice()) {
            if (!asleep_) {
                fail("Unable to create Direct3D Device!", kGeneric);
                releaseAll();
            }
            return;
        }
    }
    if (!setViewportStep(width, height))
        return;
    buildProjection();
    if (!setProjection() || !setRenderStates())
        return;
    // A running rasterizer keeps its state blocks across a mode change.
    if (initialised_)
        makeStateBlocks(false);
}

bool D3D7Rasterizer::setViewportStep(int width, int height)
{
    const Viewport viewport{0, 0, std::uint32_t(width), std::uint32_t(height), 0.0f, 1.0f};
    const Result r = device_->setViewport(&viewport);
    if (failed(r)) {
        fail("Unable to set Viewport!", r);
        releaseAll();
        return false;
    }
    return true;
}

bool D3D7Rasterizer::makeZBuffer(bool deepest)
{
    // This trial device exists only to fill hardwareTextures_, which decides the Z-buffer's memory
    // below. It is released again because the real device must be created with the Z-buffer
    // already attached.
    if (!device_) {
        if (!createDevice()) {
            if (!asleep_) {
                fail(nullptr, kOk);
                releaseAll();
            }
            return false;
        }
        d3d7rasterizer::releaseInto(device_);
    }
    SurfaceDesc primaryDesc;
    Result r = primary_->getSurfaceDesc(&primaryDesc);
    if (failed(r)) {
        fail("Unable to get Primary Surface description!", r);
        releaseAll();
        return false;
    }
    PixelFormat best;
    // Zero marks "nothing found": it is still zero after an enumeration that offered no format.
    best.bitCount = 0;
    if (deepest) {
        r = d3d_->enumZBufferFormats(DeviceType::Hardware, deepestZBufferFormat, &best);
        // The enumeration itself can succeed without a usable format, so that case gets a result
        // of its own.
        if (succeeded(r) && best.bitCount == 0)
            r = makeResult(0x1FE);
    } else {
        struct Wanted {
            std::uint32_t depth;
            PixelFormat found;
            bool ok = false;
        } wanted{std::uint32_t(screenDepth()), {}, false};
        r = d3d_->enumZBufferFormats(
            DeviceType::Hardware,
            [](PixelFormat* f, void* context) {
                auto* w = static_cast<Wanted*>(context);
                // The flags must be equal, not merely contain the Z bit, so formats with extra
                // flags are passed over. On a 16-bit display the first plain 16-bit format ends
                // the search.
                if (f->flags == kPfZBuffer && f->bitCount == w->depth) {
                    w->found = *f;
                    w->ok = true;
                    return false;
                }
                return true;
            },
            &wanted);
        if (succeeded(r) && !wanted.ok)
            r = makeResult(0x1FE);
        best = wanted.found;
    }
    if (failed(r)) {
        fail("Unable to find Z Buffer format!", r);
        releaseAll();
        return false;
    }
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    desc.width = primaryDesc.width;
    desc.height = primaryDesc.height;
    desc.pixelFormat = best;
    desc.caps.caps = kCapsZBuffer | (hardwareTextures_ ? kCapsVideoMemory : kCapsSystemMemory);
    r = dd_->createSurface(&desc, &zbuffer_, nullptr);
    if (failed(r)) {
        zbuffer_ = nullptr;
        // With the fallback on, this failure stays silent because setDisplayMode decides what to
        // try next.
        if (!depthFallback_) {
            fail(nullptr, r);
            releaseAll();
        }
        return false;
    }
    r = back_->addAttachedSurface(zbuffer_);
    if (failed(r)) {
        fail("Unable to attach Z Buffer surface to Back buffer!", r);
        releaseAll();
        return false;
    }
    return true;
}

// Returns false without a report when neither device type can be made, as makeZBuffer and
// setDisplayMode report or retry themselves.
bool D3D7Rasterizer::createDevice()
{
    Result r = d3d_->createDevice(DeviceType::Hardware, back_, &device_);
    if (failed(r))
        r = d3d_->createDevice(DeviceType::Software, back_, &device_);
    if (failed(r)) {
        device_ = nullptr;
        return false;
    }
    DeviceDesc desc;
    r = device_->getCaps(&desc);
    if (failed(r)) {
        fail(nullptr, r);
        if (asleep_)
            return false;
    }
    hardwareTextures_ = (desc.devCaps & kDevCapsTextureVideoMemory) != 0;
    // Selects the matrix that buildProjection makes, so the device has to exist before the
    // projection is built.
    wBuffer_ = (desc.triRasterCaps & kRasterCapsWBuffer) != 0;
    return searchTextureFormats();
}

bool D3D7Rasterizer::searchTextureFormats()
{
    // The search needs the current DirectDraw object, and its errors come back through fail, which
    // may already have slept and released everything.
    attachSurfaces();
    if (!surfaces_.searchFormats()) {
        if (!asleep_)
            releaseAll();
        return false;
    }
    return true;
}

bool D3D7Rasterizer::setRenderStates()
{
    struct Step {
        RenderState state;
        std::uint32_t value;
        const char* failure;
    };
    const Step before[] = {
        {RenderState::ShadeMode, kShadeGouraud, "Unable to set shade mode!"},
        {RenderState::CullMode, kCullNone, "Unable to set Culling mode!"},
        {RenderState::TexturePerspective, 1, "Unable to set Perspective Texture Mode!"},
    };
    // With clipping and lighting off the device draws vertices as they come, so they must arrive
    // already clipped and lit.
    const Step after[] = {
        {RenderState::ZWriteEnable, 1, "Unable to enable Z Buffer Writes!"},
        {RenderState::ZFunc, std::uint32_t(Compare::LessEqual), "Unable to set ZFunc to LESSEQUAL!"},
        {RenderState::ZBias, 0, "Unable to set Z Bias to 0!"},
        {RenderState::ColorKeyEnable, 0, "Unable to disable Color Key!"},
        {RenderState::AlphaBlendEnable, 1, "Unable to enable Alpha Blend!"},
        {RenderState::AlphaTestEnable, 0, "Unable to disable Alpha Test!"},
        {RenderState::AlphaRef, 0, "Unable to set Alpha Reference value to 0!"},
        {RenderState::Clipping, 0, "Unable to disable D3D Clipping!"},
        {RenderState::Lighting, 0, "Unable to disable D3D Lighting!"},
        {RenderState::Extents, 0, "Unable to set Update Extents to FALSE!"},
    };
    // A failed step releases everything, device_ included, so the loops below must stop at the
    // first false.
    auto run = [this](const Step& step) {
        const Result r = device_->setRenderState(step.state, step.value);
        if (failed(r)) {
            fail(step.failure, r);
            releaseAll();
            return false;
        }
        return true;
    };
    for (const Step& step : before)
        if (!run(step))
            return false;
    // The mode recorded for the previous device does not hold for this one, so it is cleared
    // before depth buffering is turned on.
    depthMode_ = 0;
    enableDepthBuffer(1);
    // enableDepthBuffer returns nothing; a missing device is the sign that it failed.
    if (!device_)
        return false;
    for (const Step& step : after) {
        if (!run(step))
            return false;
        // These members mirror the device's state and have to change together with it.
        if (step.state == RenderState::ZWriteEnable)
            depthWrite_ = true;
        if (step.state == RenderState::ZFunc)
            depthCompare_ = 3;
    }
    return true;
}

void D3D7Rasterizer::buildProjection()
{
    projection_ = Matrix{};
    const float farDistance = farClipDistance();
    if (wBuffer_) {
        for (int i = 0; i < 4; ++i)
            projection_.m[i][i] = 1.0f;
        // A far distance of 101 gives 1 + 1/100 = 1.01; exactly 1 would divide by zero and uses 1
        // instead.
        projection_.m[2][2] = farDistance != 1.0f ? 1.0f + 1.0f / (farDistance - 1.0f) : 1.0f;
        projection_.m[2][3] = 1.0f;
        projection_.m[3][3] = 1.0f;
    } else {
        const float nearDistance = nearClipDistance();
        // A width of 640 gives 2/640 = 0.003125; a size of zero gives 0 rather than a division by
        // zero.
        projection_.m[0][0] = screenWidth() ? 2.0f / float(screenWidth()) : 0.0f;
        projection_.m[1][1] = screenHeight() ? 2.0f / float(screenHeight()) : 0.0f;
        // The depth scale uses a fixed 256000, so the far clip distance has no effect on the
        // matrix in this branch.
        projection_.m[2][2] = 256000.0f / (256000.0f - nearDistance);
        projection_.m[2][3] = 1.0f;
        projection_.m[3][2] = -256000.0f / (256000.0f - nearDistance);
    }
}

bool D3D7Rasterizer::setProjection()
{
    const Result r = device_->setTransform(TransformState::Projection, &projection_);
    if (failed(r)) {
        fail("Unable to set Projection Matrix!", r);
        releaseAll();
        return false;
    }
    return true;
}

void D3D7Rasterizer::setFarClipDistance(float distance)
{
    if (asleep_)
        return;
    // The base must store the distance first, because buildProjection reads it back through
    // farClipDistance.
    Rasterizer::setFarClipDistance(distance);
    // A distance of 200 gives 0.005; zero gives a scale of 0 instead of infinity.
    fogScale_ = distance != 0.0f ? 1.0f / distance : 0.0f;
    buildProjection();
    if (device_)
        setProjection();
}

void D3D7Rasterizer::makePalette(const char* failure)
{
    if (!dd_)
        return;
    d3d7rasterizer::releaseInto(palette_);
    Result r = dd_->createPalette(kPalette8Bit | kPaletteAllow256, gamePalette_.data(), &palette_, nullptr);
    if (failed(r)) {
        palette_ = nullptr;
        fail(failure, r);
        return;
    }
    const PaletteEntry key{64, 64, 64, 0};
    // Changes entry 254 in the DirectDraw palette only; gamePalette_ keeps the game's own colour.
    r = palette_->setEntries(0, 254, 1, &key);
    if (failed(r)) {
        fail(failure, r);
        return;
    }
    // The texture surfaces still hold the palette released above until this hands them the new
    // one.
    attachSurfaces();
}

// Has to run again whenever dd_, palette_ or bitmaps_ changes. The callback sends texture errors
// through fail, so making a texture can put the rasterizer to sleep.
void D3D7Rasterizer::attachSurfaces()
{
    surfaces_.attach(dd_, palette_, bitmaps_, [this](const char* message, Result r) { fail(message, r); });
}

void D3D7Rasterizer::makeCache()
{
    // An existing cache is kept and only attached again; Sleep destroys it, so Wake gets a new
    // one.
    if (!cache_)
        cache_ = std::make_unique<DirectXTextureCache>(settings_.deadPoolLifeTime, settings_.deadPoolSize);
    cache_->attach(this, bitmaps_);
}

void D3D7Rasterizer::clear(int, int depth)
{
    if (asleep_ || !device_)
        return;
    // showFrame does not wait, so its flip may have failed. It is finished here, with waiting,
    // before the clear overwrites the frame that was never shown.
    if (!flipped_) {
        const Result r = primary_->flip(nullptr, kFlipWait);
        if (failed(r)) {
            fail("Unable to flip surface!", r);
            return;
        }
        flipped_ = true;
    }
    // Clearing to the fog colour lets distant, fully fogged geometry blend into the background;
    // without a fog table a mid grey is used.
    const std::uint32_t colour = fog_ ? fog_->getFogColour() : 0xFF808080u;
    // 0xFFFF stands for the farthest depth and becomes 1.0, the far end of the viewport's depth
    // range.
    const bool farthest = depth == 0xFFFF;
    const Result r = clearTarget(colour, farthest ? 1.0f : static_cast<float>(depth));
    if (failed(r))
        fail(farthest ? "Unable to clear buffer with depth == FARTHEST!" : "Unable to clear buffer!", r);
}

Result D3D7Rasterizer::clearTarget(std::uint32_t colour, float z)
{
    return device_->clear(0, nullptr, kClearTarget | kClearZBuffer, colour, z, 0);
}

void D3D7Rasterizer::beginScene()
{
    if (asleep_ || !device_)
        return;
    if (cache_)
        cache_->beginFrame();
    // Forces the first bucket of the frame to set its texture and state blocks afresh.
    appliedBucket_ = nullptr;
    const Result r = device_->beginScene();
    if (failed(r)) {
        fail("Unable to BeginScene()!", r);
        return;
    }
    // Set only after success, since Sleep uses it to decide whether a scene must be ended.
    inScene_ = true;
}

void D3D7Rasterizer::endScene()
{
    if (asleep_ || !device_) {
        if (bitmaps_)
            bitmaps_->flushReleasedIds();
        return;
    }
    const Result r = device_->endScene();
    // Cleared before the result is checked: fail may call Sleep, which would otherwise end the
    // same scene again.
    inScene_ = false;
    if (failed(r)) {
        fail("Unable to EndScene()!", r);
        return;
    }
    if (cache_)
        cache_->endFrame();
}

void D3D7Rasterizer::showFrame()
{
    if (asleep_ || !primary_)
        return;
    // A flip that cannot be done at once is not an error here; flipped_ stays false and the next
    // clear completes it.
    flipped_ = succeeded(primary_->flip(nullptr, 0));
}

void D3D7Rasterizer::hideCursor()
{
    if (cursorHidden_)
        return;
    // showCursor returns the display counter, and the cursor disappears once that is negative:
    // from 1, two calls give 0 and then -1. The single call in showCursorOnce brings it back to 0.
    while (win::showCursor(0) >= 0) {
    }
    cursorHidden_ = true;
}

void D3D7Rasterizer::showCursorOnce()
{
    if (!cursorHidden_)
        return;
    win::showCursor(1);
    cursorHidden_ = false;
}

// Gives the desktop back and releases all that Wake rebuilds. sleeping_ stops a failure during the
// teardown from entering again, and asleep_ is set only at the end because endScene would skip the
// device if it were already true.
void D3D7Rasterizer::Sleep()
{
    if (asleep_ || sleeping_)
        return;
    sleeping_ = true;
    if (inScene_)
        endScene();
    if (dd_) {
        Result r = dd_->setCooperativeLevel(window_, kCoopNormal);
        if (failed(r)) {
            win::messageBox(nullptr, "Unable to restore cooperative mode!", d3d7rasterizer::errorCaption, win::MB_ICONERROR);
            resultText(r);
        }
        r = dd_->restoreDisplayMode();
        if (failed(r)) {
            win::messageBox(nullptr, "Unable to restore display mode!", d3d7rasterizer::errorCaption, win::MB_ICONERROR);
            resultText(r);
        }
    }
    if (fog_) {
        // Suspended while the device is still attached, so states it sets can still reach that
        // device.
        fog_->suspendFog();
        fog_->attachDevice(nullptr);
    }
    // Cached textures go before the DirectDraw objects they were made with.
    cache_.reset();
    releaseAll();
    showCursorOnce();
    appliedBucket_ = nullptr;
    inScene_ = false;
    asleep_ = true;
    sleeping_ = false;
}

void D3D7Rasterizer::Wake()
{
    if (!asleep_)
        return;
    // Cleared before open, because setDisplayMode returns at once while asleep_ is set.
    asleep_ = false;
    if (!open(nullptr) || !device_) {
        // The failure was reported and left the rasterizer asleep again, or there is no device.
        return;
    }
    makePalette("Unable to create palette on Wake()!");
    if (asleep_)
        return;
    std::uint32_t fill = 0xFFFFFF00u;
    setFillMode(0, &fill);
    if (fog_) {
        // The new device must be attached before fog resumes, or the resumed states would be
        // dropped.
        fog_->attachDevice(device_);
        fog_->resumeFog();
    }
    makeCache();
    makeStateBlocks(false);
}
