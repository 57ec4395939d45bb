#pragma once
// The Direct3D 7 interface of a DirectDraw object: Z-buffer formats and device creation.

#include "platform/gfx/DeviceTypes.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Object.h"

namespace gfx {

class Device;
class DirectDraw;
class Surface;

// Called once per Z-buffer format; answers true to go on.
using ZFormatCallback = bool (*)(PixelFormat* format, void* context);

class Direct3D : public Object {
public:
    explicit Direct3D(DirectDraw* owner); // takes over one count of owner

    // Offers 16-, 24- and 32-bit Z formats and a 24-bit Z with 8-bit stencil.
    Result enumZBufferFormats(DeviceType type, ZFormatCallback callback, void* context);
    // The render target must be the back buffer of the primary chain. A Direct3D 3 interface
    // answers kNoInterface: its devices come from createDevice3.
    Result createDevice(DeviceType type, Surface* renderTarget, Device** out);

protected:
    ~Direct3D() override;
    // The checks and injected failures of a device creation; kOk when a device may be made.
    static Result checkDeviceTarget(DeviceType type, Surface* renderTarget);

private:
    DirectDraw* owner_;
};

} // namespace gfx
