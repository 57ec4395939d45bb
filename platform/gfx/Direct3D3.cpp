/*
 * Creates Direct3D 3 devices, after the base class's target check, and viewport objects. The two
 * are made independently: a new viewport belongs to no device until Device3::addViewport takes it.
 */
#include "platform/gfx/Direct3D3.h"

#include "platform/gfx/Device3.h"
#include "platform/gfx/DeviceViewport.h"
#include "platform/gfx/DirectDraw4.h"
#include "platform/gfx/FailureInjection.h"

namespace gfx {

Direct3D3::Direct3D3(DirectDraw4* owner) : Direct3D(owner) {}

Result Direct3D3::createDevice3(DeviceType type, Surface* renderTarget, Device3** out)
{
    if (!out)
        return kInvalidParams;
    *out = nullptr;
    const Result r = checkDeviceTarget(type, renderTarget);
    if (failed(r))
        return r;
    *out = new Device3(renderTarget, type);
    return kOk;
}

Result Direct3D3::createViewport(DeviceViewport** out)
{
    if (!out)
        return kInvalidParams;
    *out = nullptr;
    FailureInjection& inject = failureInjection();
    // Each refused call uses up one injected failure; *out is already null by then.
    if (inject.failViewport > 0) {
        --inject.failViewport;
        return kOutOfMemory;
    }
    *out = new DeviceViewport;
    return kOk;
}

} // namespace gfx
