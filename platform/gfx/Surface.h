#pragma once
// A DirectDraw surface: a texture level (with its mip chain), a plain source surface, the
// primary flipping chain's front or back buffer, or a Z-buffer. Texture texels are kept in their
// declared layout in memory and uploaded when a device draws with them; the front and back
// buffers live on the GPU and are read back when locked.

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Object.h"

#include <memory>

namespace gfx {

namespace detail {
struct SurfaceData;
}
class Palette;
class Texture2;

class Surface : public Object {
public:
    Surface(std::shared_ptr<detail::SurfaceData> data, int level);

    // Locks the whole surface (rect null) or a rectangle of it. Without kLockWait a surface
    // behind a pending flip answers kWasStillDrawing.
    Result lock(const Rect* rect, SurfaceDesc* desc, std::uint32_t flags, void* event);
    Result unlock(const Rect* rect);
    // Copies a rectangle (null: all) of source to (x, y), converting the texel layout. A source
    // colour key makes key texels transparent, or with kBltFastSrcColorKey leaves them out.
    Result bltFast(std::uint32_t x, std::uint32_t y, Surface* source, const Rect* sourceRect, std::uint32_t flags);
    // Front buffer of the primary chain only: shows the back buffer.
    Result flip(Surface* target, std::uint32_t flags);
    // The next mip level, the back buffer of the primary, or the Z-buffer attached to the back
    // buffer; answers kNotFound at the end of the chain. The answer is counted for the caller.
    Result getAttachedSurface(const SurfaceCaps* caps, Surface** out);
    Result addAttachedSurface(Surface* zBuffer);
    Result deleteAttachedSurface(std::uint32_t flags, Surface* zBuffer);
    Result getSurfaceDesc(SurfaceDesc* desc);
    Result getPixelFormat(PixelFormat* format);
    Result setColorKey(std::uint32_t flags, const ColorKey* key);
    Result getColorKey(std::uint32_t flags, ColorKey* key);
    Result setPalette(Palette* palette);
    Result isLost();
    Result restore();
    // The Direct3D 3 texture interface of a texture surface; others answer kNoInterface.
    Result queryTexture2(Texture2** out);

    detail::SurfaceData& data() { return *data_; }
    const std::shared_ptr<detail::SurfaceData>& sharedData() const { return data_; }
    int level() const { return level_; }

protected:
    ~Surface() override;

private:
    std::shared_ptr<detail::SurfaceData> data_;
    int level_;
};

} // namespace gfx
