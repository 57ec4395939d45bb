#pragma once
// The DirectDraw 7 object over one OpenGL context. Exclusive full screen is emulated in the
// window given to setCooperativeLevel: a display mode sets the size of the primary chain, whose
// front buffer is scaled into the window at every flip; the desktop mode never changes.

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Object.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

namespace gfx {

namespace detail {
class GlCore;
struct SurfaceData;
}
class Direct3D;
class DirectDraw;
class DirectDraw4;
class Palette;
class Surface;

// Called once per device with its GUID (null for the primary display), description and driver
// name; answers true to go on.
using DeviceEnumCallback = bool (*)(const Guid* guid, const char* description, const char* driverName,
                                    void* context, void* monitor);

// Lists the one display device, "OpenGL display" with the driver name "display".
Result directDrawEnumerateEx(DeviceEnumCallback callback, void* context, std::uint32_t flags);

// A null or all-zero GUID names the display; any other answers kInvalidDirectDrawGuid.
Result directDrawCreateEx(const Guid* guid, DirectDraw** out);

class DirectDraw : public Object {
public:
    Result setCooperativeLevel(win::HWND window, std::uint32_t flags);
    // 16, 24 or 32 bits per pixel; at most 4096 x 4096. Surfaces in video memory that the
    // device does not manage are lost by a mode change.
    Result setDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                          std::uint32_t refreshRate, std::uint32_t flags);
    Result restoreDisplayMode();
    Result getDisplayMode(SurfaceDesc* desc);
    Result createSurface(SurfaceDesc* desc, Surface** out, void* outer);
    Result createPalette(std::uint32_t flags, const PaletteEntry* entries, Palette** out, void* outer);
    // The Direct3D 7 interface: only of an object made by directDrawCreateEx.
    Result queryDirect3D(Direct3D** out);
    // The DirectDraw 4 interface (the same object, counted once more): only of an object made by
    // directDrawCreate; others answer kNoInterface.
    Result queryDirectDraw4(DirectDraw4** out);

    const std::shared_ptr<detail::GlCore>& core() const { return core_; }
    std::uint32_t cooperativeFlags() const { return coopFlags_; }

protected:
    explicit DirectDraw(std::shared_ptr<detail::GlCore> core);
    ~DirectDraw() override;

private:
    friend Result directDrawCreateEx(const Guid*, DirectDraw**);
    PixelFormat displayFormat() const;
    Result createPrimary(const SurfaceDesc& desc, Surface** out);
    Result createZBuffer(const SurfaceDesc& desc, Surface** out);
    Result createTexture(const SurfaceDesc& desc, Surface** out);

    std::shared_ptr<detail::GlCore> core_;
    std::uint32_t coopFlags_ = 0;
    std::uint32_t width_ = 640, height_ = 480, bpp_ = 16;
    std::weak_ptr<detail::SurfaceData> primary_;
    std::vector<std::weak_ptr<detail::SurfaceData>> surfaces_;
};

} // namespace gfx
