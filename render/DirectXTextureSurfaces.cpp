/*
 * Makes DirectDraw texture surfaces out of bitmap frames, refills them, and reads compressed
 * frames back as plain texels. attach comes first, then searchFormats, which probes the device and
 * fills choices_. A bitmap's kind picks a source entry, matching how its texels are stored, and a
 * target entry from those choices. When the two agree, the texels are copied straight into the
 * final surface; otherwise they pass through a temporary surface and a blit, or for uncompressed
 * 8-bit alpha through copy_.
 */
#include "render/DirectXTextureSurfaces.h"

#include "core/CrashBox.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/Palette.h"
#include "platform/gfx/Surface.h"
#include "render/MipLevelRule.h"
#include "render/TextureBitmapSource.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace directxtexturesurfaces {

using namespace gfx;

constexpr std::uint32_t kSourceCaps = kCapsMipMap | kCapsComplex;
constexpr std::uint32_t kSourceCaps2 = 0x800;
const SurfaceCaps kMipCaps{kCapsTexture | kCapsMipMap};

// Only archive ids, those below firstMemoryId, can be compressed; for an in-memory id the
// compressed field is ignored and the texels are handled as plain ones.
bool compressedArchive(int id, const TextureSourceInfo& info)
{
    return id < TextureBitmapSource::firstMemoryId && info.compressed;
}

// True for a format with alpha and no colour, such as Alpha8; the Argb formats carry kPfRgb and
// fail the test.
bool alphaOnly(const PixelFormat& f)
{
    return (f.flags & kPfAlpha) && !(f.flags & kPfRgb);
}

// Holds one count of a surface and gives it up at the end of the scope.
struct Held {
    Surface* s = nullptr;
    ~Held()
    {
        if (s)
            s->release();
    }
    // Steps to the next mip level. The new level arrives counted, and the old count is dropped
    // only after that succeeded, so on failure s still names a held level and the destructor still
    // has one count to give up.
    Result next()
    {
        Surface* n = nullptr;
        const Result r = s->getAttachedSurface(&kMipCaps, &n);
        if (succeeded(r)) {
            s->release();
            s = n;
        }
        return r;
    }
};

// Adds a count of its own, so the caller's count is untouched when Held releases. Held must not be
// copied, because both copies would release the same count.
Held hold(Surface* s)
{
    s->addRef();
    return Held{s};
}

} // namespace directxtexturesurfaces

DirectXTextureSurfaces::DirectXTextureSurfaces()
{
    // The fields are structure size, flags, four-character code, bits per texel, then the red,
    // green, blue and alpha masks. The luminance formats put their luminance mask in the red
    // place.
    formats_[Palette8] = {32, gfx::kPfPaletteIndexed8 | gfx::kPfRgb, 0, 8, 0, 0, 0, 0};
    formats_[Alpha8] = {32, gfx::kPfAlpha, 0, 8, 0, 0, 0, 0};
    formats_[Rgb565] = {32, gfx::kPfRgb, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    formats_[Rgb888] = {32, gfx::kPfRgb, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
    formats_[Argb1555] = {32, gfx::kPfRgb | gfx::kPfAlphaPixels, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    formats_[Argb8888] = {32, gfx::kPfRgb | gfx::kPfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    formats_[Argb4444] = {32, gfx::kPfRgb | gfx::kPfAlphaPixels, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    formats_[LumAlphaLow] = {32, gfx::kPfLuminance | gfx::kPfAlphaPixels, 0, 16, 0x00FF, 0, 0, 0xFF00};
    formats_[LumAlphaHigh] = {32, gfx::kPfLuminance | gfx::kPfAlphaPixels, 0, 16, 0xFF00, 0, 0, 0x00FF};
    // The codes fill consecutive entries, so Dxt1 to Dxt5 must stay adjacent and in this order: i
    // = 4 writes entry Dxt1 + 4.
    const char* codes[] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};
    for (int i = 0; i < 5; ++i)
        formats_[std::size_t(Dxt1 + i)] = {32, gfx::kPfFourCC,
                                           gfx::fourCC(codes[i][0], codes[i][1], codes[i][2], codes[i][3]),
                                           0, 0, 0, 0, 0};
}

void DirectXTextureSurfaces::attach(gfx::DirectDraw* directDraw, gfx::Palette* palette, TextureBitmapSource* bitmaps,
                                    FailureReport report)
{
    directDraw_ = directDraw;
    palette_ = palette;
    bitmaps_ = bitmaps;
    report_ = std::move(report);
}

// Values out of range go to the nearest end, so 5 becomes 3 and -1 becomes 0. Surfaces already
// made keep their size; the new value counts from the next split of mip levels.
void DirectXTextureSurfaces::setTextureDetail(int detail)
{
    detail_ = std::clamp(detail, 0, 3);
}

// Without an attached callback, failures pass silently and show only in the callers' return
// values.
void DirectXTextureSurfaces::report(const char* message, gfx::Result result) const
{
    if (report_)
        report_(message, result);
}

int DirectXTextureSurfaces::mipLevelsToSkip(const TextureSourceInfo& info) const
{
    return ::mipLevelsToSkip(detail_, info);
}

void DirectXTextureSurfaces::splitMipLevels(const TextureSourceInfo& info, int& skip, int& kept) const
{
    ::splitMipLevels(detail_, info, skip, kept);
}

// Finds out by experiment: a format is accepted when a 128 by 128 video-memory texture of it can
// be created. Without a device each format is refused.
bool DirectXTextureSurfaces::accepts(int entry)
{
    if (!directDraw_)
        return false;
    gfx::SurfaceDesc desc;
    desc.flags = gfx::kSdCaps | gfx::kSdWidth | gfx::kSdHeight | gfx::kSdPixelFormat;
    desc.width = desc.height = 128;
    desc.caps.caps = gfx::kCapsTexture | gfx::kCapsVideoMemory;
    desc.pixelFormat = formats_[std::size_t(entry)];
    gfx::Surface* probe = nullptr;
    if (gfx::failed(directDraw_->createSurface(&desc, &probe, nullptr)))
        return false;
    probe->release();
    return true;
}

// Fills each empty choice with the first accepted format in the order listed. Choices already made
// are left alone, so a call after a failure goes on from the missing one. Opaque, keyed and alpha
// formats are required; the compressed ones have a fallback.
bool DirectXTextureSurfaces::searchFormats()
{
    if (choices_.opaque == Empty) {
        for (int e : {Rgb565, Rgb888, Argb8888, Argb4444})
            if (accepts(e)) {
                choices_.opaque = e;
                break;
            }
        if (choices_.opaque == Empty) {
            report("Unable to find opaque texture format!", gfx::kInvalidPixelFormat);
            return false;
        }
    }
    if (choices_.colourKey == Empty) {
        // Each candidate has an alpha mask, of one, eight or four bits.
        for (int e : {Argb1555, Argb8888, Argb4444})
            if (accepts(e)) {
                choices_.colourKey = e;
                break;
            }
        if (choices_.colourKey == Empty) {
            report("Unable to find chromakey texture format!", gfx::kInvalidPixelFormat);
            return false;
        }
    }
    if (choices_.alpha == Empty) {
        // copy_ has to be set together with the alpha choice, since it writes texels in that
        // format.
        if (!force4444Alpha_ && accepts(Argb8888)) {
            choices_.alpha = Argb8888;
            copy_ = copyAlphaInto32;
        } else if (accepts(Argb4444)) {
            choices_.alpha = Argb4444;
            copy_ = copyAlphaInto4444;
        } else {
            report("Unable to find 8-bit alpha format!", gfx::kInvalidPixelFormat);
            return false;
        }
    }
    if (choices_.compressedOpaque == Empty) {
        // One probe decides both entries. Without Dxt1, compressed bitmaps get the plain targets,
        // and createTextureSurface then sees a source and target that differ and goes through a
        // blit.
        const bool dxt1 = accepts(Dxt1);
        choices_.compressedOpaque = dxt1 ? int(Dxt1) : choices_.opaque;
        choices_.compressedColourKey = dxt1 ? int(Dxt1) : choices_.colourKey;
    }
    if (choices_.compressedAlpha == Empty)
        choices_.compressedAlpha = accepts(Dxt5) ? int(Dxt5) : choices_.alpha;
    return true;
}

// Sorts a bitmap into 0 opaque, 1 colour-keyed or 2 alpha, which sourceEntry and targetEntry build
// on. Layout 0 with a key is 1, as are layouts 1 and 2 whatever noColourKey says.
int DirectXTextureSurfaces::textureKind(const TextureSourceInfo& info)
{
    if (info.texelLayout == 0 && info.noColourKey)
        return 0;
    if (info.texelLayout == 3)
        return 2;
    return 1;
}

// Follows the stored layout alone, unlike textureKind: a keyed layout 0 gives 0 here instead of 1,
// and layout 2 gives 2 instead of 1.
int DirectXTextureSurfaces::readBackKind(const TextureSourceInfo& info)
{
    return info.texelLayout == 0 ? 0 : info.texelLayout == 1 ? 1 : 2;
}

// Names the format the stored texels already have, so that loadFrame can copy them unconverted.
// The order of the tests matters: compressed alpha is Dxt5, and Alpha8 is reached only by
// uncompressed bitmaps, whatever sixteenBit says.
int DirectXTextureSurfaces::sourceEntry(int id, const TextureSourceInfo& info, int kind) const
{
    if (directxtexturesurfaces::compressedArchive(id, info))
        return kind == 2 ? Dxt5 : Dxt1;
    if (kind == 2)
        return Alpha8;
    if (!info.sixteenBit)
        return Palette8;
    // Layout 0 holds 5-6-5 texels, keyed or not; only layout 1 is read as 1-5-5-5.
    return kind == 1 && info.texelLayout == 1 ? Argb1555 : Rgb565;
}

// The result is Empty for a choice that searchFormats has not filled, and newSurface turns that
// down.
int DirectXTextureSurfaces::targetEntry(int id, const TextureSourceInfo& info, int kind) const
{
    if (directxtexturesurfaces::compressedArchive(id, info))
        return kind == 0 ? choices_.compressedOpaque : kind == 1 ? choices_.compressedColourKey : choices_.compressedAlpha;
    return kind == 0 ? choices_.opaque : kind == 1 ? choices_.colourKey : choices_.alpha;
}

// Returns a surface whose one count belongs to the caller, or null after a report. With final set
// it is a managed texture; otherwise it gets the caps of an intermediate surface.
gfx::Surface* DirectXTextureSurfaces::newSurface(int id, const TextureSourceInfo& info, int entry, bool final)
{
    (void)id;
    int skip = 0, kept = 0;
    splitMipLevels(info, skip, kept);
    // Each skipped level halves a side: log2Width 8 with skip 2 gives 1 << 6 = 64 texels. A side
    // shorter than the skip stops at one texel, and the shift is capped at 12, or 4096 texels.
    const int log2w = std::max(0, int(info.log2Width) - skip);
    const int log2h = std::max(0, int(info.log2Height) - skip);
    gfx::SurfaceDesc desc;
    desc.flags = gfx::kSdCaps | gfx::kSdWidth | gfx::kSdHeight | gfx::kSdPixelFormat | gfx::kSdMipMapCount;
    desc.width = 1u << std::min(log2w, 12);
    desc.height = 1u << std::min(log2h, 12);
    // kept leaves out the top level, so kept 3 makes a chain of 4.
    desc.mipMapCount = std::uint32_t(kept + 1);
    desc.pixelFormat = formats_[std::size_t(entry)];
    if (final) {
        desc.caps.caps = gfx::kCapsTexture | gfx::kCapsMipMap | gfx::kCapsComplex;
        desc.caps.caps2 = gfx::kCaps2TextureManage;
    } else {
        desc.caps.caps = directxtexturesurfaces::kSourceCaps;
        desc.caps.caps2 = directxtexturesurfaces::kSourceCaps2;
    }
    if (entry == Empty || !directDraw_) {
        report("Unable to Create Source Surface!", gfx::kInvalidPixelFormat);
        return nullptr;
    }
    gfx::Surface* surface = nullptr;
    const gfx::Result r = directDraw_->createSurface(&desc, &surface, nullptr);
    if (gfx::failed(r)) {
        report("Unable to Create Source Surface!", r);
        return nullptr;
    }
    std::optional<gfx::ColorKey> key;
    if (entry == Palette8) {
        const gfx::Result p = surface->setPalette(palette_);
        if (gfx::failed(p)) {
            report("Unable to attach Palette to Source Surface!", p);
            // From here on the new surface belongs to this call, so a failure has to release it
            // before returning null.
            surface->release();
            return nullptr;
        }
        // Both ends of the key are equal, so it covers the single palette index 254.
        if (!info.noColourKey)
            key = gfx::ColorKey{254, 254};
    } else if (entry == Rgb565 && info.sixteenBit && !info.noColourKey && textureKind(info) == 1) {
        // 5-6-5 texels have no alpha bit, so the bitmap's own key colour marks the transparent
        // ones.
        key = gfx::ColorKey{info.colourKey, info.colourKey};
    }
    if (key) {
        const gfx::Result k = surface->setColorKey(gfx::kColorKeySourceBlt, &*key);
        if (gfx::failed(k)) {
            report("Unable to set Color Key for Source Surface!", k);
            surface->release();
            return nullptr;
        }
    }
    return surface;
}

// Copies the stored texels into the surface level by level, starting at the first level the detail
// setting keeps. Nothing is converted, so the surface must have the format sourceEntry names. The
// levels lie directly behind one another in the data, and offset walks through them. Empty data
// leaves the surface as it was.
void DirectXTextureSurfaces::loadFrame(int id, int frame, const TextureSourceInfo& info, gfx::Surface* surface)
{
    gfx::SurfaceDesc top;
    const gfx::Result d = surface->getSurfaceDesc(&top);
    if (gfx::failed(d))
        report("Unable to get Source Surface Description!", d);
    int skip = 0, kept = 0;
    splitMipLevels(info, skip, kept);
    // copy owns the bytes read from an archive and has to outlive texels, which only views them.
    std::vector<std::uint8_t> copy;
    std::span<const std::uint8_t> texels;
    if (id < TextureBitmapSource::firstMemoryId) {
        copy = bitmaps_->readFrameMip(id, frame, skip);
        texels = copy;
    } else {
        texels = bitmaps_->getMipLevel(id, frame, skip);
    }
    if (texels.empty())
        return;
    const bool compressed = directxtexturesurfaces::compressedArchive(id, info);
    const std::size_t texelBytes = info.sixteenBit ? 2 : 1;
    // Size of the first kept level: width 64 with skip 1 and 16-bit texels gives 32 * 2 = 64 bytes
    // a row.
    std::size_t rowBytes = std::max<std::size_t>(1, info.width >> skip) * texelBytes;
    std::size_t rows = std::max<std::size_t>(1, info.height >> skip);
    std::size_t offset = 0;
    directxtexturesurfaces::Held level = directxtexturesurfaces::hold(surface);
    for (;;) {
        gfx::SurfaceDesc desc;
        gfx::Result r = level.s->lock(nullptr, &desc, gfx::kLockWait | gfx::kLockNoSysLock, nullptr);
        if (gfx::failed(r)) {
            report("Unable to Lock Mip Map surface or get Attached Mip Map!", r);
            return;
        }
        auto* target = static_cast<std::uint8_t*>(desc.surface);
        const std::size_t pitch = std::size_t(desc.pitch);
        std::size_t used = 0;
        if (compressed) {
            // For a compressed surface DirectDraw gives the byte size of the whole level in place
            // of the pitch, so one copy moves the level.
            used = pitch;
            std::memcpy(target, texels.data() + offset, std::min(pitch, texels.size() - offset));
        } else {
            // offset advances by the stored size even when fewer rows fit the surface, so the next
            // level still starts at its own first byte.
            used = rowBytes * rows;
            const std::size_t copyRows = std::min<std::size_t>(rows, desc.height);
            for (std::size_t y = 0; y < copyRows; ++y) {
                const std::size_t at = offset + y * rowBytes;
                if (at >= texels.size())
                    break;
                // Rows are packed in the data but lie a pitch apart in the surface, so each is
                // copied alone, limited to what both sides hold.
                std::memcpy(target + y * pitch, texels.data() + at, std::min({rowBytes, pitch, texels.size() - at}));
            }
        }
        // Unlocking comes before the exits below, so none of them leaves the level locked.
        level.s->unlock(nullptr);
        offset += used;
        if (kept == 0 || offset >= texels.size())
            return;
        r = level.next();
        // Running out of attached levels is a normal end and is not reported.
        if (r == gfx::kNotFound)
            return;
        if (gfx::failed(r)) {
            report("Unable to Lock Mip Map surface or get Attached Mip Map!", r);
            return;
        }
        // Rows shrink to one texel and stay there: 16-bit rows of 8 bytes go 8, 4, 2, 2.
        rowBytes = std::max(texelBytes, rowBytes / 2);
        rows = std::max<std::size_t>(1, rows / 2);
    }
}

// Returns true once all levels of the source are copied. The source sets the number of levels, so
// the target needs at least as many. The blit lets DirectDraw convert between the formats.
bool DirectXTextureSurfaces::copySurface(gfx::Surface* source, gfx::Surface* target)
{
    gfx::SurfaceDesc desc;
    gfx::Result r = source->getSurfaceDesc(&desc);
    if (gfx::failed(r)) {
        report("Unable to get Source Surface Description for Blt!", r);
        return false;
    }
    const bool mip = (desc.flags & gfx::kSdMipMapCount) && desc.mipMapCount > 1;
    const bool alpha = directxtexturesurfaces::alphaOnly(desc.pixelFormat);
    const int levels = mip ? int(desc.mipMapCount) : 1;
    directxtexturesurfaces::Held s = directxtexturesurfaces::hold(source);
    directxtexturesurfaces::Held t = directxtexturesurfaces::hold(target);
    for (int i = 0; i < levels; ++i) {
        if (alpha) {
            gfx::SurfaceDesc sd, td;
            r = s.s->lock(nullptr, &sd, gfx::kLockWait, nullptr);
            if (gfx::failed(r)) {
                report(mip ? "Unable to Lock Source Mip Map Surface!" : "Unable to Lock Source Texture Surface!", r);
                return false;
            }
            r = t.s->lock(nullptr, &td, gfx::kLockWait, nullptr);
            if (gfx::failed(r)) {
                // The source is already locked here, and Held gives up only the count, not the
                // lock.
                s.s->unlock(nullptr);
                report(mip ? "Unable to Lock Destination Mip Map Surface!" : "Unable to Lock Destination Texture Surface!",
                       r);
                return false;
            }
            if (copy_)
                copy_(static_cast<const std::uint8_t*>(sd.surface), static_cast<std::uint8_t*>(td.surface),
                      int(std::min(sd.width, td.width)), sd.pitch, td.pitch, int(std::min(sd.height, td.height)));
            r = s.s->unlock(nullptr);
            if (gfx::failed(r))
                report(mip ? "Unable to Unlock Source Mip Map Surface!" : "Unable to Unlock Source Texture Surface!", r);
            r = t.s->unlock(nullptr);
            if (gfx::failed(r))
                report(mip ? "Unable to Unlock Destination Mip Map Surface!"
                           : "Unable to Unlock Destination Texture Surface!", r);
        } else {
            r = t.s->bltFast(0, 0, s.s, nullptr, gfx::kBltFastWait);
            if (gfx::failed(r)) {
                report(mip ? "Unable to perform BltFast!" : "Unable to perform BltFast on Single Mip Map!", r);
                return false;
            }
        }
        // Stops before stepping past the last level, where the failed step would turn a complete
        // copy into a false result.
        if (i + 1 == levels)
            break;
        r = s.next();
        if (gfx::failed(r)) {
            report("Unable to get Attached Source Mip Map Surface!", r);
            return false;
        }
        r = t.next();
        if (gfx::failed(r)) {
            report("Unable to get Attached Destination Mip Map Surface!", r);
            return false;
        }
    }
    return true;
}

// Spreads one-byte alpha texels over the target's levels. Sizes come from the target: a 32 by 32
// top level takes 1024 bytes, so the 16 by 16 level covers offsets 1024 to 1279.
bool DirectXTextureSurfaces::copyAlpha(const std::vector<std::uint8_t>& texels, gfx::Surface* target)
{
    gfx::SurfaceDesc desc;
    gfx::Result r = target->getSurfaceDesc(&desc);
    if (gfx::failed(r)) {
        report("Unable to get Destination Surface Description!", r);
        return false;
    }
    const bool mip = (desc.flags & gfx::kSdMipMapCount) && desc.mipMapCount > 1;
    const int levels = mip ? int(desc.mipMapCount) : 1;
    directxtexturesurfaces::Held t = directxtexturesurfaces::hold(target);
    std::size_t offset = 0;
    for (int i = 0; i < levels; ++i) {
        gfx::SurfaceDesc level;
        t.s->getSurfaceDesc(&level);
        const std::size_t bytes = std::size_t(level.width) * level.height;
        // Checked before the copy because copy_ is given no length and would read beyond the
        // vector. Levels already copied stay in the target.
        if (offset + bytes > texels.size()) {
            logMessage("Alpha texels end before mip level %d\n", i);
            return false;
        }
        if (!copyAlphaLevel(texels.data() + offset, bytes, t.s, mip))
            return false;
        offset += bytes;
        if (i + 1 == levels)
            break;
        r = t.next();
        if (gfx::failed(r)) {
            report("Unable to get Attached Destination Mip Map Surface for Alpha!", r);
            return false;
        }
    }
    return true;
}

bool DirectXTextureSurfaces::copyAlphaLevel(const std::uint8_t* source, std::size_t, gfx::Surface* target, bool mip)
{
    gfx::SurfaceDesc desc;
    gfx::Result r = target->lock(nullptr, &desc, gfx::kLockWait, nullptr);
    if (gfx::failed(r)) {
        report(mip ? "Unable to Lock Destination Mip Map Surface for alpha!" : "Unable to Lock Destination Surface for Alpha!",
               r);
        return false;
    }
    // Source rows are packed at one byte a texel, so the width serves as the source pitch too.
    if (copy_)
        copy_(source, static_cast<std::uint8_t*>(desc.surface), int(desc.width), int(desc.width), desc.pitch,
              int(desc.height));
    r = target->unlock(nullptr);
    if (gfx::failed(r)) {
        report(mip ? "Unable to Unlock Destination Mip Map Surface for Alpha!"
                   : "Unable to Unlock Destination Surface for Alpha!", r);
        return false;
    }
    return true;
}

// The caller owns the returned surface's count. Null means an unknown id, missing alpha texels or
// a surface that could not be made.
gfx::Surface* DirectXTextureSurfaces::createTextureSurface(int id, int frame)
{
    const TextureSourceInfo* info = bitmaps_ ? bitmaps_->getInfo(id) : nullptr;
    if (!info)
        return nullptr;
    const int kind = textureKind(*info);
    const int source = sourceEntry(id, *info, kind);
    const int target = targetEntry(id, *info, kind);
    std::vector<std::uint8_t> texels;
    gfx::Surface* sourceSurface = nullptr;
    if (source == Alpha8) {
        texels = bitmaps_->readFrameMip(id, frame, mipLevelsToSkip(*info));
        if (texels.empty())
            return nullptr;
    } else {
        // This surface is final only when no conversion follows; otherwise it is a stopover and is
        // released below.
        sourceSurface = newSurface(id, *info, source, source == target);
        if (!sourceSurface)
            return nullptr;
        loadFrame(id, frame, *info, sourceSurface);
        if (source == target)
            return sourceSurface;
    }
    gfx::Surface* result = newSurface(id, *info, target, true);
    if (result) {
        if (sourceSurface)
            copySurface(sourceSurface, result);
        else
            copyAlpha(texels, result);
    }
    if (sourceSurface)
        sourceSurface->release();
    return result;
}

// Refills the surface in place and returns the same pointer without adding a count. Null means
// that nothing was written to it.
gfx::Surface* DirectXTextureSurfaces::reloadTextureSurface(gfx::Surface* surface, int id, int frame)
{
    const TextureSourceInfo* info = bitmaps_ ? bitmaps_->getInfo(id) : nullptr;
    if (!info || !surface)
        return nullptr;
    // The same kind as at creation, so a reload fills the surface with what it was made from.
    const int kind = textureKind(*info);
    const int source = sourceEntry(id, *info, kind);
    const int target = targetEntry(id, *info, kind);
    if (source == Alpha8) {
        const std::vector<std::uint8_t> texels = bitmaps_->readFrameMip(id, frame, mipLevelsToSkip(*info));
        if (texels.empty())
            return nullptr;
        copyAlpha(texels, surface);
        return surface;
    }
    if (source == target) {
        loadFrame(id, frame, *info, surface);
        return surface;
    }
    gfx::Surface* temporary = newSurface(id, *info, source, true);
    if (!temporary)
        return nullptr;
    loadFrame(id, frame, *info, temporary);
    copySurface(temporary, surface);
    temporary->release();
    return surface;
}

// Returns a frame as one block: five header words, a table of row offsets, then the texels of each
// level. Uncompressed bitmaps come straight from readFrame; compressed ones are loaded into a Dxt
// surface and blitted into a plain one first. An empty vector means failure.
std::vector<std::uint8_t> DirectXTextureSurfaces::readBitmapFrame(int id, int frame)
{
    const TextureSourceInfo* info = bitmaps_ ? bitmaps_->getInfo(id) : nullptr;
    if (!info)
        return {};
    if (!directxtexturesurfaces::compressedArchive(id, *info))
        return bitmaps_->readFrame(id, frame);
    const int kind = readBackKind(*info);
    gfx::Surface* packed = newSurface(id, *info, kind == 2 ? Dxt5 : Dxt1, true);
    if (!packed)
        return {};
    loadFrame(id, frame, *info, packed);
    // texelBytes below must agree with this choice: 2, 2 and 1 bytes.
    const int plainEntry = kind == 0 ? Rgb565 : kind == 1 ? Argb1555 : Alpha8;
    gfx::Surface* plain = newSurface(id, *info, plainEntry, true);
    const bool copied = plain && copySurface(packed, plain);
    packed->release();
    if (!copied) {
        if (plain)
            plain->release();
        return {};
    }
    directxtexturesurfaces::Held level = directxtexturesurfaces::hold(plain);
    plain->release();
    gfx::SurfaceDesc desc;
    level.s->getSurfaceDesc(&desc);
    // The block has to hold the full-size frame, so a surface shrunk by the detail setting is
    // turned down: a frame 64 wide with skip 1 arrives 32 wide.
    if (desc.width != info->frameWidth || desc.height != info->frameHeight)
        return {};
    const std::size_t texelBytes = kind == 2 ? 1 : 2;
    const std::uint32_t levels = (desc.flags & gfx::kSdMipMapCount) ? desc.mipMapCount : 1;
    std::size_t total = 0;
    // With 8 by 4 texels of 2 bytes and 3 levels this adds 64 + 16 + 4 = 84 bytes.
    for (std::uint32_t k = 0; k < levels; ++k)
        total += std::size_t(std::max(1u, desc.width >> k)) * std::max(1u, desc.height >> k) * texelBytes;
    // Height 4 gives 20 + 16 = 36.
    const std::size_t header = 20 + 4 * std::size_t(desc.height);
    std::vector<std::uint8_t> out(header + total, 0);
    // Stores the low byte first whatever the processor's byte order, and at need not be aligned.
    auto put32 = [&out](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    // Layout 1 with sixteenBit set contributes 0x100 + 0x400 = 0x500; the key starts at bit 12.
    const std::uint32_t flags = std::uint32_t(info->flagByte) | std::uint32_t(info->texelLayout & 3) << 8 |
                                std::uint32_t(info->sixteenBit) << 10 | std::uint32_t(info->bit11) << 11 |
                                std::uint32_t(info->colourKey) << 12 | std::uint32_t(info->bit28) << 28 |
                                std::uint32_t(info->bit29) << 29 | std::uint32_t(info->noColourKey) << 30;
    put32(0, flags);
    put32(4, desc.width);
    put32(8, desc.height);
    put32(12, info->frameWord12);
    put32(16, info->frameWord16);
    const std::size_t rowBytes = desc.width * texelBytes;
    // Offsets count from the start of the block and cover the top level only: header 36 and rows
    // of 16 bytes give 36, 52, 68, 84.
    for (std::uint32_t i = 0; i < desc.height; ++i)
        put32(20 + 4 * std::size_t(i), std::uint32_t(header + i * rowBytes));
    std::size_t at = header;
    for (std::uint32_t k = 0; k < levels; ++k) {
        gfx::SurfaceDesc l;
        const gfx::Result r = level.s->lock(nullptr, &l, gfx::kLockWait | gfx::kLockReadOnly, nullptr);
        if (gfx::failed(r)) {
            // The message is null here, so an attached callback must accept that.
            report(nullptr, r);
            return {};
        }
        const std::size_t row = std::size_t(l.width) * texelBytes;
        // Leaves out the padding between surface rows. The test against out.size() keeps a level
        // larger than reckoned from writing past the end.
        for (std::uint32_t y = 0; y < l.height && at + row <= out.size(); ++y, at += row)
            std::memcpy(out.data() + at, static_cast<const std::uint8_t*>(l.surface) + y * std::size_t(l.pitch), row);
        level.s->unlock(nullptr);
        if (k + 1 == levels)
            break;
        const gfx::Result n = level.next();
        // A chain shorter than reckoned still counts as success, and the remaining bytes stay
        // zero.
        if (n == gfx::kNotFound)
            break;
        if (gfx::failed(n)) {
            report(nullptr, n);
            return {};
        }
    }
    return out;
}
