/*
 * Creates the display object over a GlCore and hands out its surfaces, palettes and Direct3D
 * interface. createSurface sorts a request by its caps into primary chain, Z-buffer or texture,
 * and each path fills a SurfaceData shared with the new Surface. The object's own references to
 * that data are weak: they keep nothing alive, but let a mode change find the surfaces that
 * remain. The current mode gives the primary its size and format, so it should be set before the
 * primary is created.
 */
#include "platform/gfx/DirectDraw.h"

#include "platform/gfx/Direct3D.h"
#include "platform/gfx/DirectDraw4.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Palette.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/detail/GlCore.h"
#include "platform/gfx/detail/PixelCodec.h"
#include "platform/gfx/detail/SurfaceData.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace gfx {

bool Guid::isNull() const
{
    return *this == Guid{};
}

namespace {

FailureInjection fromEnvironment()
{
    FailureInjection injection;
    const char* list = std::getenv("Q7_GFX_FAIL");
    std::istringstream names(list ? list : "");
    // "DirectDrawCreateEx,DirectDrawCreate:2" sets one flag and a count of 2. Names that match
    // nothing are skipped, and blanks around a name are not trimmed.
    for (std::string name; std::getline(names, name, ',');) {
        if (name == "DirectDrawCreate")
            injection.failDirectDrawCreate = true;
        else if (name == "DirectDrawCreateEx")
            injection.failDirectDrawCreateEx = true;
        else if (name.starts_with("DirectDrawCreate:"))
            injection.failDirectDrawCreates = std::atoi(name.c_str() + std::strlen("DirectDrawCreate:"));
    }
    return injection;
}

} // namespace

FailureInjection& failureInjection()
{
    // The environment is read once, at the first call. Callers share this one record by reference,
    // so a counter lowered in one place is lowered for the others too.
    static FailureInjection injection = fromEnvironment();
    return injection;
}

Result directDrawEnumerateEx(DeviceEnumCallback callback, void* context, std::uint32_t)
{
    if (!callback)
        return kInvalidParams;
    // There is a single device to list, so the callback's answer to go on or stop is not needed.
    callback(nullptr, "OpenGL display", "display", context, nullptr);
    return kOk;
}

Result directDrawCreateEx(const Guid* guid, DirectDraw** out)
{
    if (!out)
        return kInvalidParams;
    *out = nullptr;
    if (guid && !guid->isNull())
        return kInvalidDirectDrawGuid;
    if (failureInjection().failDirectDrawCreate || failureInjection().failDirectDrawCreateEx ||
        failureInjection().countedCreateFailure())
        return kNoDirectDrawHardware;
    std::shared_ptr<detail::GlCore> core = detail::GlCore::create();
    if (!core)
        return kNoDirectDrawHardware;
    *out = new DirectDraw(std::move(core));
    return kOk;
}

DirectDraw::DirectDraw(std::shared_ptr<detail::GlCore> core) : core_(std::move(core)) {}

DirectDraw::~DirectDraw() = default;

Result DirectDraw::setCooperativeLevel(win::HWND window, std::uint32_t flags)
{
    if (failureInjection().failCooperativeLevel)
        return kNoExclusiveMode;
    // Only exclusive mode insists on a window; without that flag a null one is passed on to the
    // core.
    if ((flags & kCoopExclusive) && !window)
        return kInvalidParams;
    coopFlags_ = flags;
    core_->setPresentWindow(window);
    return kOk;
}

Result DirectDraw::setDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                                  std::uint32_t, std::uint32_t)
{
    if (failureInjection().failDisplayMode)
        return kInvalidMode;
    // Tested before anything is stored, so a refused mode leaves the old one in force and marks no
    // surface lost.
    if (width == 0 || height == 0 || width > 4096 || height > 4096 ||
        (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return kInvalidMode;
    width_ = width;
    height_ = height;
    bpp_ = bitsPerPixel;
    // Expired entries have to go first: the loop below uses the result of lock() without testing
    // it.
    std::erase_if(surfaces_, [](const auto& w) { return w.expired(); });
    for (const auto& weak : surfaces_) {
        const std::shared_ptr<detail::SurfaceData> d = weak.lock();
        // Reached even when the new mode equals the old one. The primary is in this list too and
        // is judged by the same flag.
        if (!(d->caps.caps2 & kCaps2TextureManage))
            d->markLost();
    }
    return kOk;
}

Result DirectDraw::restoreDisplayMode()
{
    // The desktop mode was never changed, so there is nothing to undo; width_, height_ and bpp_
    // keep their last values.
    return kOk;
}

PixelFormat DirectDraw::displayFormat() const
{
    // The 16-bit masks give red 5 bits, green 6 and blue 5.
    if (bpp_ == 16)
        return {32, kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    if (bpp_ == 24)
        return {32, kPfRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
    // Same colour masks as at 24 bits; the top byte belongs to no channel.
    return {32, kPfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
}

Result DirectDraw::getDisplayMode(SurfaceDesc* desc)
{
    if (!desc)
        return kInvalidParams;
    *desc = SurfaceDesc{};
    desc->flags = kSdWidth | kSdHeight | kSdPitch | kSdPixelFormat;
    desc->width = width_;
    desc->height = height_;
    // Rows are counted without padding: 640 pixels at 16 bits give 640 * 2 = 1280 bytes.
    desc->pitch = std::int32_t(width_ * (bpp_ / 8));
    desc->pixelFormat = displayFormat();
    return kOk;
}

Result DirectDraw::createSurface(SurfaceDesc* desc, Surface** out, void*)
{
    if (!desc || !out || !(desc->flags & kSdCaps))
        return kInvalidParams;
    *out = nullptr;
    FailureInjection& inject = failureInjection();
    // Counts down once per request of any kind, before the caps are looked at.
    if (inject.failSurfaceCreate > 0) {
        --inject.failSurfaceCreate;
        return kOutOfVideoMemory;
    }
    // Dropping dead entries here keeps the list from growing as surfaces come and go.
    std::erase_if(surfaces_, [](const auto& w) { return w.expired(); });
    const std::uint32_t caps = desc->caps.caps;
    // The order decides when several caps are set: primary wins over Z-buffer, and whatever is
    // neither goes to createTexture.
    if (caps & kCapsPrimarySurface)
        return createPrimary(*desc, out);
    if (caps & kCapsZBuffer)
        return createZBuffer(*desc, out);
    return createTexture(*desc, out);
}

Result DirectDraw::createPrimary(const SurfaceDesc& desc, Surface** out)
{
    // The reference is weak, so a new primary becomes possible once the last holder of the old
    // one's data has gone.
    if (!primary_.expired())
        return kPrimarySurfaceAlreadyExists;
    auto d = std::make_shared<detail::SurfaceData>();
    d->core = core_;
    d->kind = detail::SurfaceKind::Primary;
    d->format = displayFormat();
    d->caps = desc.caps;
    d->caps.caps |= kCapsFrontBuffer;
    // Level 0 is the front buffer and level 1 the back. Both get storage even if the request asks
    // for no back buffer.
    d->levels.resize(2);
    core_->makeCurrent();
    glGenTextures(2, d->colour);
    for (int i = 0; i < 2; ++i) {
        detail::Level& l = d->levels[i];
        l.width = width_;
        l.height = height_;
        l.pitch = detail::levelPitch(d->format, width_);
        l.bytes.assign(std::size_t(l.pitch) * height_, 0);
        glBindTexture(GL_TEXTURE_2D, d->colour[i]);
        // The GL copy is RGBA8 in every display mode; the format and pitch above describe only the
        // bytes kept in system memory.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width_), GLsizei(height_), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // GL's default minification filter expects mipmaps, and with a single level the texture
        // would be incomplete when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        core_->bindDrawTarget(d->colour[i], 0);
        // glClear obeys the scissor test, so a scissor left on could spare part of the new
        // texture, whose contents are still undefined.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    auto* front = new Surface(d, 0);
    // Needs the flip cap, the count's flag and a count of at least 1; a larger count still yields
    // one back buffer.
    if ((desc.caps.caps & kCapsFlip) && (desc.flags & kSdBackBufferCount) && desc.backBufferCount >= 1)
        new Surface(d, 1); // owned by the front buffer
    primary_ = d;
    surfaces_.push_back(d);
    *out = front;
    return kOk;
}

Result DirectDraw::createZBuffer(const SurfaceDesc& desc, Surface** out)
{
    FailureInjection& inject = failureInjection();
    // A counter of its own, apart from the one createSurface has already checked, so that
    // Z-buffers alone can be made to fail.
    if (inject.failZSurfaceCreate > 0) {
        --inject.failZSurfaceCreate;
        return kOutOfVideoMemory;
    }
    // A field counts as given only when its flag is set. Unlike a texture, a Z-buffer has no
    // default format to fall back on.
    if (!(desc.flags & kSdWidth) || !(desc.flags & kSdHeight) || !(desc.flags & kSdPixelFormat) ||
        !detail::isZFormat(desc.pixelFormat) || desc.width == 0 || desc.height == 0 || desc.width > 4096 ||
        desc.height > 4096)
        return kInvalidParams;
    auto d = std::make_shared<detail::SurfaceData>();
    d->core = core_;
    d->kind = detail::SurfaceKind::ZBuffer;
    d->format = desc.pixelFormat;
    d->caps = desc.caps;
    d->levels.resize(1);
    // Only the size is recorded: this path fills in no pitch or system-memory bytes, and the depth
    // values live in the GL texture.
    d->levels[0].width = desc.width;
    d->levels[0].height = desc.height;
    core_->makeCurrent();
    glGenTextures(1, &d->depth);
    glBindTexture(GL_TEXTURE_2D, d->depth);
    // Bit counts other than 16 and 24 take the 32-bit float format.
    const GLenum internal = desc.pixelFormat.bitCount == 16   ? GL_DEPTH_COMPONENT16
                            : desc.pixelFormat.bitCount == 24 ? GL_DEPTH_COMPONENT24
                                                              : GL_DEPTH_COMPONENT32F;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), GLsizei(desc.width), GLsizei(desc.height), 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    surfaces_.push_back(d);
    *out = new Surface(d, 0);
    return kOk;
}

namespace {

// Tells whether the injected settings turn a texture format down. The 4444 switch is tested first
// and lets through only 16-bit RGB with alpha mask 0xF000; what passes is then compared with the
// rejected list. Green and blue masks take no part in that comparison, so one entry also covers
// formats that differ from it only there.
bool refusedTexture(const PixelFormat& f)
{
    const FailureInjection& inject = failureInjection();
    if (inject.acceptOnly4444 && !(f.flags == (kPfRgb | kPfAlphaPixels) && f.bitCount == 16 && f.alphaMask == 0xF000))
        return true;
    for (const PixelFormat& r : inject.rejectedFormats) {
        if (r.flags == f.flags && r.fourCC == f.fourCC && r.bitCount == f.bitCount && r.redMask == f.redMask &&
            r.alphaMask == f.alphaMask)
            return true;
    }
    return false;
}

} // namespace

Result DirectDraw::createTexture(const SurfaceDesc& desc, Surface** out)
{
    if (!(desc.flags & kSdWidth) || !(desc.flags & kSdHeight) || desc.width == 0 || desc.height == 0 ||
        desc.width > 4096 || desc.height > 4096)
        return kInvalidParams;
    // Without a format of its own the surface takes the display's, for example 5-6-5 in a 16-bit
    // mode.
    const PixelFormat format = (desc.flags & kSdPixelFormat) ? desc.pixelFormat : displayFormat();
    if (!detail::isSupportedFormat(format) || detail::isZFormat(format))
        return kInvalidPixelFormat;
    // The injected refusals apply to textures only; plain surfaces skip them.
    const bool texture = desc.caps.caps & kCapsTexture;
    if (texture && refusedTexture(format))
        return kInvalidPixelFormat;
    const std::uint32_t longest = std::max(desc.width, desc.height);
    // The bit width of the longer side is the number of levels down to 1 x 1: 256 gives 9, 640
    // gives 10.
    const std::uint32_t fullChain = std::uint32_t(std::bit_width(longest));
    std::uint32_t count = 1;
    // A requested count is held between 1 and the full chain: for a side of 256, 0 becomes 1 and
    // 20 becomes 9. Without the mipmap cap there is one level.
    if (desc.caps.caps & kCapsMipMap)
        count = (desc.flags & kSdMipMapCount) ? std::clamp(desc.mipMapCount, 1u, fullChain) : fullChain;

    // No GL texture is made on this path; the levels start as zeroed system memory.
    auto d = std::make_shared<detail::SurfaceData>();
    d->core = core_;
    d->kind = texture ? detail::SurfaceKind::Texture : detail::SurfaceKind::Plain;
    d->format = format;
    d->caps = desc.caps;
    if (desc.flags & kSdColorKeySource) {
        d->hasKey = true;
        d->key = desc.colorKeySource;
    }
    d->levels.resize(count);
    std::uint32_t w = desc.width, h = desc.height;
    for (detail::Level& l : d->levels) {
        l.width = w;
        l.height = h;
        l.pitch = detail::levelPitch(format, w);
        l.bytes.assign(detail::levelBytes(format, w, h), 0);
        // Each side halves, rounding down, and stops at 1: 256 x 64 reaches 4 x 1, then 2 x 1 and
        // 1 x 1.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    surfaces_.push_back(d);
    *out = new Surface(d, 0);
    return kOk;
}

Result DirectDraw::createPalette(std::uint32_t, const PaletteEntry* entries, Palette** out, void*)
{
    if (!out || !entries)
        return kInvalidParams;
    *out = new Palette(entries);
    return kOk;
}

Result DirectDraw::queryDirect3D(Direct3D** out)
{
    if (!out)
        return kInvalidParams;
    *out = nullptr;
    if (failureInjection().failQueryDirect3D)
        return kUnsupported;
    if (dynamic_cast<DirectDraw4*>(this))
        return kNoInterface;
    // The Direct3D object takes over this count and releases it in its destructor, so the
    // DirectDraw object outlives it.
    addRef();
    *out = new Direct3D(this);
    return kOk;
}

Result DirectDraw::queryDirectDraw4(DirectDraw4** out)
{
    // The cast doubles as the test: it yields null unless this object really is a DirectDraw4, and
    // *out is then already null for the caller.
    if (!out)
        return kInvalidParams;
    *out = dynamic_cast<DirectDraw4*>(this);
    if (!*out)
        return kNoInterface;
    // Both pointers name one object, so the new one needs a count that its holder can release
    // separately.
    addRef();
    return kOk;
}

} // namespace gfx
