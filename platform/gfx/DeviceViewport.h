#pragma once
// The viewport object of the Direct3D 3 interface: a rectangle of the render target with its clip
// volume and depth range. Added to a device (which keeps it alive) and made current, it sets the
// device's viewport; its clear clears through that device.

#include "platform/gfx/DeviceTypes.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Object.h"

namespace gfx {

class Device3;

struct ViewportDesc2 {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float clipX = -1.0f;
    float clipY = 1.0f;
    float clipWidth = 2.0f;
    float clipHeight = 2.0f;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

class DeviceViewport : public Object {
public:
    // A zero size or a depth range outside 0..1 answers kInvalidParams.
    Result setViewport2(const ViewportDesc2* desc);
    Result getViewport2(ViewportDesc2* desc) const;
    // Rectangles in target pixels, cut to the viewport; kInvalidParams before the viewport is
    // added to a device or set.
    Result clear2(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t colour, float z,
                  std::uint32_t stencil);
    Device3* device() const { return device_; }

private:
    friend class Device3;
    Device3* device_ = nullptr; // not counted: the device holds the viewport
    ViewportDesc2 desc_;
    bool set_ = false;
};

} // namespace gfx
