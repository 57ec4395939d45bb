/*
 * Offers depth formats through a callback and creates devices once the render target has passed a
 * check shared with Direct3D3. Both paths consult the FailureInjection record first. The count on
 * the owner that the constructor takes over is given back in the destructor.
 */
#include "platform/gfx/Direct3D.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D3.h"
#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/FailureInjection.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/detail/SurfaceData.h"

namespace gfx {

Direct3D::Direct3D(DirectDraw* owner) : owner_(owner) {}

Direct3D::~Direct3D()
{
    owner_->release();
}

Result Direct3D::enumZBufferFormats(DeviceType, ZFormatCallback callback, void* context)
{
    if (!callback)
        return kInvalidParams;
    const FailureInjection& inject = failureInjection();
    if (inject.noZFormats)
        return kOk;
    std::vector<PixelFormat> formats;
    for (std::uint32_t depth : inject.zDepths) {
        // Shifting a 32-bit value by 32 is undefined, so that depth takes the full mask; 16 gives
        // (1 << 16) - 1 = 0xFFFF.
        const std::uint32_t mask = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
        formats.push_back({32, kPfZBuffer, 0, depth, 0, mask, 0, 0});
    }
    formats.push_back({32, kPfZBuffer | 0x4000, 0, 32, 8, 0xFFFFFF00u, 0xFF, 0});
    for (PixelFormat& f : formats)
        if (!callback(&f, context))
            break;
    return kOk;
}

Result Direct3D::createDevice(DeviceType type, Surface* renderTarget, Device** out)
{
    if (!out)
        return kInvalidParams;
    *out = nullptr;
    // Direct3D3 inherits this method, so its objects are told apart by their runtime type.
    if (dynamic_cast<Direct3D3*>(this))
        return kNoInterface;
    const Result r = checkDeviceTarget(type, renderTarget);
    if (failed(r))
        return r;
    *out = new Device(renderTarget);
    return kOk;
}

Result Direct3D::checkDeviceTarget(DeviceType type, Surface* renderTarget)
{
    FailureInjection& inject = failureInjection();
    int& failures = type == DeviceType::Hardware ? inject.failHardwareDevice : inject.failSoftwareDevice;
    // With a count of 2, the next two calls for this type fail whatever the target, and the third
    // reaches the checks below.
    if (failures > 0) {
        --failures;
        return kInitFailed;
    }
    // Level 1 is the back buffer; DirectDraw::createPrimary gives level 0 to the front.
    if (!renderTarget || renderTarget->data().kind != detail::SurfaceKind::Primary || renderTarget->level() != 1)
        return kInvalidParams;
    if (renderTarget->data().lost)
        return kSurfaceLost;
    return kOk;
}

} // namespace gfx
