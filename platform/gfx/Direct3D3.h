#pragma once
// The Direct3D 3 interface of a DirectDraw 4 object: the Z-buffer formats of its generation,
// Direct3D 3 devices and viewport objects.

#include "platform/gfx/Direct3D.h"

namespace gfx {

class Device3;
class DeviceViewport;
class DirectDraw4;

class Direct3D3 : public Direct3D {
public:
    explicit Direct3D3(DirectDraw4* owner); // takes over one count of owner

    // The render target must be the back buffer of the primary chain.
    Result createDevice3(DeviceType type, Surface* renderTarget, Device3** out);
    // A viewport object with no rectangle yet.
    Result createViewport(DeviceViewport** out);
};

} // namespace gfx
