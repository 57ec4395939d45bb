/*
 * Implements surfaces as counted views onto shared data, each view naming one mip level or, for a
 * primary, the front or back buffer. Textures and plain surfaces keep their bytes in their own
 * format as the master copy; a change marks them dirty, and the next upload converts them for
 * OpenGL. For a primary the OpenGL colour textures are the master, so a lock or copy first reads
 * them back into bytes and the unlock or end of the copy writes them out again. Lost data refuses
 * locks, copies and flips until it is restored.
 */
#include "platform/gfx/Surface.h"

#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Palette.h"
#include "platform/gfx/detail/PixelCodec.h"
#include "platform/gfx/detail/SurfaceData.h"

#include <cstring>

namespace gfx {
namespace detail {

// Drops the references held on the depth surface and palette, then frees the textures.
SurfaceData::~SurfaceData()
{
    if (attachedZ)
        attachedZ->release();
    if (palette)
        palette->release();
    if (core && (texture || colour[0] || colour[1] || depth)) {
        // Deleting needs the context current. The core is told first because OpenGL may give a
        // deleted name to a new texture; names that are 0 are ignored by glDeleteTextures.
        core->makeCurrent();
        for (GLuint t : {colour[0], colour[1], depth})
            core->forgetTexture(t);
        glDeleteTextures(1, &texture);
        glDeleteTextures(2, colour);
        glDeleteTextures(1, &depth);
    }
}

// Answers the cached texture while neither the bytes nor the palette version have changed;
// otherwise converts every level again. Version 0 stands for no palette, as palettes start at 1.
GLuint SurfaceData::upload()
{
    const std::uint32_t paletteVersion = palette ? palette->version() : 0;
    if (texture && !dirty && uploadedPalette == paletteVersion)
        return texture;
    core->makeCurrent();
    if (!texture)
        glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<Rgba> rgba;
    const DecodeKey decodeKey{hasKey, key};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        decode(format, l.bytes.data(), l.pitch, l.width, l.height, palette ? palette->entries() : nullptr, decodeKey,
               rgba);
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, GLsizei(l.width), GLsizei(l.height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // OpenGL's default maximum level is 1000, which would leave a mipmapped texture with a short
    // chain incomplete. With one level this sets 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
    dirty = false;
    uploadedPalette = paletteVersion;
    return texture;
}

// Zeroes the bytes but keeps the sizes, so pointers into the levels stay valid; dirty makes the
// next upload pass the cleared texels on.
void SurfaceData::markLost()
{
    lost = true;
    for (Level& l : levels)
        std::fill(l.bytes.begin(), l.bytes.end(), std::uint8_t(0));
    dirty = true;
}

namespace {

// Reads a primary buffer (role 0 front, 1 back) into its level in the display layout, rows top
// down.
void readBack(SurfaceData& d, int role)
{
    // The role is also the level index. Levels stay with their role while a flip changes which
    // texture stands behind it.
    Level& l = d.levels[role];
    const GLuint tex = role == 0 ? d.colour[d.front] : d.backColour();
    d.core->makeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.core->readFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    std::vector<Rgba> rgba(std::size_t(l.width) * l.height);
    glReadPixels(0, 0, GLsizei(l.width), GLsizei(l.height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Encoded one row at a time because OpenGL delivers the bottom row first.
    for (std::uint32_t y = 0; y < l.height; ++y)
        encode(d.format, &rgba[std::size_t(l.height - 1 - y) * l.width], l.width, 1, l.bytes.data() + y * l.pitch,
               l.pitch);
}

// The reverse of readBack. It replaces the whole buffer, so the level has to hold current pixels
// everywhere, not just in the changed rectangle; callers run readBack first for that reason.
void writeBack(SurfaceData& d, int role)
{
    Level& l = d.levels[role];
    const GLuint tex = role == 0 ? d.colour[d.front] : d.backColour();
    std::vector<Rgba> rgba;
    std::vector<Rgba> flipped(std::size_t(l.width) * l.height);
    decode(d.format, l.bytes.data(), l.pitch, l.width, l.height, nullptr, {}, rgba);
    for (std::uint32_t y = 0; y < l.height; ++y)
        std::memcpy(&flipped[std::size_t(l.height - 1 - y) * l.width], &rgba[std::size_t(y) * l.width],
                    l.width * sizeof(Rgba));
    d.core->makeCurrent();
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(l.width), GLsizei(l.height), GL_RGBA, GL_UNSIGNED_BYTE,
                    flipped.data());
}

// Each refusal uses up one simulated pending flip: with 2 pending, two calls answer true and the
// third false.
bool takePendingFlip()
{
    int& pending = failureInjection().pendingFlips;
    if (pending <= 0)
        return false;
    --pending;
    return true;
}

// Empty rectangles are refused. The sign and order tests come first, so the casts never see a
// negative edge.
bool rectInside(const Rect& r, std::uint32_t width, std::uint32_t height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && std::uint32_t(r.right) <= width &&
           std::uint32_t(r.bottom) <= height;
}

} // namespace
} // namespace detail

using detail::Level;
using detail::SurfaceKind;

// The back view records itself as a plain pointer, without adding a reference.
Surface::Surface(std::shared_ptr<detail::SurfaceData> data, int level) : data_(std::move(data)), level_(level)
{
    if (data_->kind == SurfaceKind::Primary && level_ == 1)
        data_->backView = this;
}

// The front view gives up one reference on the back view, so whoever makes the pair must leave
// that reference to it. A back view still held elsewhere lives on and keeps the shared data alive;
// when it goes, it clears the pointer.
Surface::~Surface()
{
    if (data_->backView == this)
        data_->backView = nullptr;
    else if (data_->kind == SurfaceKind::Primary && level_ == 0 && data_->backView)
        data_->backView->release();
}

Result Surface::lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags, void*)
{
    detail::SurfaceData& d = *data_;
    if (!desc)
        return kInvalidParams;
    if (d.lost)
        return kSurfaceLost;
    if (d.kind == SurfaceKind::ZBuffer)
        return kUnsupported;
    // A waiting lock skips this test and leaves the pending count as it was.
    if (d.kind == SurfaceKind::Primary && !(flags & kLockWait) && detail::takePendingFlip())
        return kWasStillDrawing;
    Level& l = d.levels[level_];
    if (l.locked)
        return kSurfaceBusy;
    std::size_t offset = 0;
    // Compressed levels can be locked only whole, with a null rectangle.
    if (rect) {
        if (detail::isCompressed(d.format) || !detail::rectInside(*rect, l.width, l.height))
            return kInvalidParams;
        // With a pitch of 1280 and 2 bytes per texel, left 10 and top 2 give 2 * 1280 + 10 * 2 =
        // 2580.
        offset = std::size_t(rect->top) * l.pitch + std::size_t(rect->left) * detail::bytesPerTexel(d.format);
    }
    // Needed even when the caller means only to write, since unlock writes the entire buffer back
    // and untouched pixels must survive.
    if (d.kind == SurfaceKind::Primary)
        detail::readBack(d, level_);
    // This overwrites the whole description, so the pointer has to be set after it.
    getSurfaceDesc(desc);
    desc->surface = l.bytes.data() + offset;
    // The lock belongs to the level, so other levels of the same data can still be locked.
    l.locked = true;
    l.lockWrites = !(flags & kLockReadOnly);
    return kOk;
}

// The rectangle is ignored: a writing lock sends back the whole primary buffer or marks the whole
// texture dirty. A read-only lock ends without either.
Result Surface::unlock(const Rect*)
{
    detail::SurfaceData& d = *data_;
    Level& l = d.levels[level_];
    if (!l.locked)
        return kNotLocked;
    l.locked = false;
    if (!l.lockWrites)
        return kOk;
    if (d.kind == SurfaceKind::Primary)
        detail::writeBack(d, level_);
    else
        d.dirty = true;
    return kOk;
}

// Copies without scaling. Equal formats are copied as bytes; otherwise, or when the source has a
// colour key, pixels pass through RGBA.
Result Surface::bltFast(std::uint32_t x, std::uint32_t y, Surface* source, const Rect* sourceRect, std::uint32_t flags)
{
    if (!source)
        return kInvalidParams;
    detail::SurfaceData& d = *data_;
    detail::SurfaceData& s = *source->data_;
    if (d.lost || s.lost)
        return kSurfaceLost;
    if (d.kind == SurfaceKind::ZBuffer || s.kind == SurfaceKind::ZBuffer)
        return kUnsupported;
    Level& dl = d.levels[level_];
    Level& sl = s.levels[source->level_];
    if (dl.locked || sl.locked)
        return kSurfaceBusy;
    const Rect r = sourceRect ? *sourceRect : Rect{0, 0, std::int32_t(sl.width), std::int32_t(sl.height)};
    if (!detail::rectInside(r, sl.width, sl.height))
        return makeResult(150);
    const std::uint32_t w = std::uint32_t(r.right - r.left), h = std::uint32_t(r.bottom - r.top);
    if (x + w > dl.width || y + h > dl.height)
        return makeResult(150);
    const bool whole = x == 0 && y == 0 && w == sl.width && h == sl.height && w == dl.width && h == dl.height;
    // A key on the source is enough to leave the byte copy, even without the key flag; the flag
    // decides later whether keyed pixels are skipped.
    const bool useKey = s.hasKey && !detail::isCompressed(s.format);

    if (detail::isCompressed(d.format) || (d.format.flags & kPfPaletteIndexed8)) {
        // Only a straight copy of the same layout can fill these.
        if (!(d.format == s.format) || (detail::isCompressed(d.format) && !whole))
            return kUnsupported;
    }
    if (s.kind == SurfaceKind::Primary)
        detail::readBack(s, source->level_);
    // The destination is read as well because writeBack replaces all of it, including the pixels
    // outside the copied rectangle.
    if (d.kind == SurfaceKind::Primary)
        detail::readBack(d, level_);

    if (d.format == s.format && !useKey) {
        if (detail::isCompressed(d.format)) {
            // The check above let only a whole copy of equal size get here, so taking over the
            // entire byte array is exact.
            dl.bytes = sl.bytes;
        } else {
            const std::uint32_t bpp = detail::bytesPerTexel(d.format);
            for (std::uint32_t row = 0; row < h; ++row)
                std::memcpy(dl.bytes.data() + (y + row) * dl.pitch + x * bpp,
                            sl.bytes.data() + (r.top + row) * sl.pitch + r.left * bpp, std::size_t(w) * bpp);
        }
    } else {
        if (!detail::canEncode(d.format))
            return kUnsupported;
        std::vector<detail::Rgba> src, dst;
        // The full source level is decoded, not just the rectangle, so pixels and mask are indexed
        // with the level's width and the rectangle's offset.
        detail::decode(s.format, sl.bytes.data(), sl.pitch, sl.width, sl.height,
                       s.palette ? s.palette->entries() : nullptr, {useKey, s.key}, src);
        detail::decode(d.format, dl.bytes.data(), dl.pitch, dl.width, dl.height, nullptr, {}, dst);
        std::vector<std::uint8_t> mask;
        // Without the flag the mask stays empty, and every pixel of the rectangle is copied.
        if (useKey && (flags & kBltFastSrcColorKey))
            mask = detail::keyMask(s.format, sl.bytes.data(), sl.pitch, sl.width, sl.height, s.key);
        std::vector<detail::Rgba> region(std::size_t(w) * h);
        for (std::uint32_t row = 0; row < h; ++row)
            for (std::uint32_t col = 0; col < w; ++col) {
                const std::size_t si = std::size_t(r.top + row) * sl.width + r.left + col;
                // A masked pixel takes the destination's present colour, so encoding the full
                // rectangle leaves it showing what was there.
                region[row * w + col] = !mask.empty() && mask[si] ? dst[std::size_t(y + row) * dl.width + x + col] : src[si];
            }
        detail::encode(d.format, region.data(), w, h,
                       dl.bytes.data() + std::size_t(y) * dl.pitch + x * detail::bytesPerTexel(d.format), dl.pitch);
    }
    if (d.kind == SurfaceKind::Primary)
        detail::writeBack(d, level_);
    else
        d.dirty = true;
    return kOk;
}

// The target argument is ignored, as there is just one other buffer. Only the front view can flip.
Result Surface::flip(Surface*, std::uint32_t flags)
{
    detail::SurfaceData& d = *data_;
    if (d.kind != SurfaceKind::Primary || level_ != 0)
        return kNotFlippable;
    if (d.lost)
        return kSurfaceLost;
    // Waiting clears all pending flips at once; without it a pending one refuses this call and is
    // used up, so a retry gets further.
    if (flags & kFlipWait)
        failureInjection().pendingFlips = 0;
    else if (detail::takePendingFlip())
        return kWasStillDrawing;
    // No pixels move. With front 0 it becomes 1, and both views find their new texture through
    // this index.
    d.front = 1 - d.front;
    // The flip completes at the display's retrace, as the Direct3D back ends expect to be paced.
    d.core->present(d.colour[d.front], int(d.levels[0].width), int(d.levels[0].height), true);
    return kOk;
}

// Whatever is handed out carries a reference that the caller must release. The back buffer is
// reached from the front view, and the depth surface from the back view.
Result Surface::getAttachedSurface(const SurfaceCaps* caps, Surface** out)
{
    if (!caps || !out)
        return kInvalidParams;
    *out = nullptr;
    detail::SurfaceData& d = *data_;
    switch (d.kind) {
    case SurfaceKind::Texture:
    case SurfaceKind::Plain:
        // Each call makes a new view of the next level, so repeated calls give different pointers
        // to the same shared data. A chain of 3 levels answers twice when walked down, then not
        // found.
        if ((caps->caps & kCapsMipMap) && std::size_t(level_) + 1 < d.levels.size()) {
            *out = new Surface(data_, level_ + 1);
            return kOk;
        }
        return kNotFound;
    case SurfaceKind::Primary:
        if (level_ == 0 && (caps->caps & kCapsBackBuffer) && d.backView) {
            d.backView->addRef();
            *out = d.backView;
            return kOk;
        }
        if (level_ == 1 && (caps->caps & kCapsZBuffer) && d.attachedZ) {
            d.attachedZ->addRef();
            *out = d.attachedZ;
            return kOk;
        }
        return kNotFound;
    case SurfaceKind::ZBuffer:
        return kNotFound;
    }
    return kNotFound;
}

// Works through either view of the primary. The depth surface must match its size exactly, and a
// second one is refused until the first is detached.
Result Surface::addAttachedSurface(Surface* zBuffer)
{
    detail::SurfaceData& d = *data_;
    if (!zBuffer || zBuffer->data_->kind != SurfaceKind::ZBuffer || d.kind != SurfaceKind::Primary)
        return makeResult(10); // cannot attach
    if (d.attachedZ)
        return kSurfaceAlreadyAttached;
    const Level& z = zBuffer->data_->levels[0];
    if (z.width != d.levels[0].width || z.height != d.levels[0].height)
        return makeResult(10);
    // This reference is held until deleteAttachedSurface or the end of the shared data.
    zBuffer->addRef();
    d.attachedZ = zBuffer;
    return kOk;
}

// A null argument detaches whatever is attached; any other must be the attached surface itself.
Result Surface::deleteAttachedSurface(std::uint32_t, Surface* zBuffer)
{
    detail::SurfaceData& d = *data_;
    if (!d.attachedZ || (zBuffer && zBuffer != d.attachedZ))
        return kSurfaceNotAttached;
    d.attachedZ->release();
    d.attachedZ = nullptr;
    return kOk;
}

Result Surface::getSurfaceDesc(SurfaceDesc* desc)
{
    if (!desc)
        return kInvalidParams;
    const detail::SurfaceData& d = *data_;
    const Level& l = d.levels[level_];
    SurfaceDesc out;
    out.flags = kSdCaps | kSdWidth | kSdHeight | kSdPixelFormat;
    out.width = l.width;
    out.height = l.height;
    // Compressed levels report their total size in bytes here, and the flag set next tells the
    // caller which meaning applies.
    out.pitch = std::int32_t(detail::isCompressed(d.format) ? l.bytes.size() : l.pitch);
    out.flags |= detail::isCompressed(d.format) ? kSdLinearSize : kSdPitch;
    out.pixelFormat = d.format;
    out.caps = d.caps;
    if (d.kind == SurfaceKind::Primary) {
        if (level_ == 0) {
            out.flags |= kSdBackBufferCount;
            out.backBufferCount = 1;
        } else {
            // The shared caps describe the front buffer, so the back view removes those bits and
            // adds its own.
            out.caps.caps = (d.caps.caps & ~(kCapsPrimarySurface | kCapsFrontBuffer)) | kCapsBackBuffer;
        }
    }
    if (d.kind == SurfaceKind::Texture || d.kind == SurfaceKind::Plain) {
        if (d.caps.caps & kCapsMipMap) {
            out.flags |= kSdMipMapCount;
            // Counted from this view downwards: in a chain of 5, the view of level 2 reports 3.
            out.mipMapCount = std::uint32_t(d.levels.size() - level_);
        }
    }
    if (d.hasKey) {
        out.flags |= kSdColorKeySource;
        out.colorKeySource = d.key;
    }
    *desc = out;
    return kOk;
}

Result Surface::getPixelFormat(PixelFormat* format)
{
    if (!format)
        return kInvalidParams;
    *format = data_->format;
    return kOk;
}

// A null key removes the key. The key belongs to the shared data, so it applies to all levels, and
// the texels must be converted again because upload decodes with it.
Result Surface::setColorKey(std::uint32_t flags, const ColorKey* key)
{
    if (!(flags & kColorKeySourceBlt))
        return kUnsupported;
    data_->hasKey = key != nullptr;
    if (key)
        data_->key = *key;
    data_->dirty = true;
    return kOk;
}

Result Surface::getColorKey(std::uint32_t flags, ColorKey* key)
{
    if (!key || !(flags & kColorKeySourceBlt))
        return kInvalidParams;
    if (!data_->hasKey)
        return makeResult(400); // colour key not set
    *key = data_->key;
    return kOk;
}

Result Surface::setPalette(Palette* palette)
{
    if (!(data_->format.flags & kPfPaletteIndexed8))
        return kNotPalettized;
    // Added before the old one is released, so that setting the same palette again cannot delete
    // it in between.
    if (palette)
        palette->addRef();
    if (data_->palette)
        data_->palette->release();
    data_->palette = palette;
    // Needed besides the version check: two different palettes can have the same version, for
    // example 1 when both are new.
    data_->dirty = true;
    return kOk;
}

Result Surface::isLost()
{
    return data_->lost ? kSurfaceLost : kOk;
}

// Clears only the flag. The bytes stay zero from the loss until the caller fills them again.
Result Surface::restore()
{
    data_->lost = false;
    return kOk;
}

// The loss reaches every view that shares the data, not just the one passed in.
void loseSurface(Surface* surface)
{
    if (surface)
        surface->data().markLost();
}

} // namespace gfx
