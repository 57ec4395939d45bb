/*
 * Keeps a validated rectangle and depth range, and pushes them to the device only while this
 * viewport is its current one. Otherwise they wait until Device3::setCurrentViewport fetches them.
 */
#include "platform/gfx/DeviceViewport.h"

#include "platform/gfx/Device3.h"

namespace gfx {

Result DeviceViewport::setViewport2(const ViewportDesc2* desc)
{
    if (!desc || desc->width == 0 || desc->height == 0 || desc->minZ < 0.0f || desc->maxZ > 1.0f ||
        desc->minZ > desc->maxZ)
        return kInvalidParams;
    desc_ = *desc;
    // Must precede the call below, which reads the description back through getViewport2, and that
    // refuses while set_ is false.
    set_ = true;
    if (device_ && device_->currentViewport() == this)
        return device_->setCurrentViewport(this);
    return kOk;
}

Result DeviceViewport::getViewport2(ViewportDesc2* desc) const
{
    if (!desc || !set_)
        return kInvalidParams;
    *desc = desc_;
    return kOk;
}

Result DeviceViewport::clear2(std::uint32_t count, const Rect* rects, std::uint32_t flags, std::uint32_t colour,
                              float z, std::uint32_t stencil)
{
    if (!device_ || !set_)
        return kInvalidParams;
    // The clear goes through the device's own viewport, so this one becomes current first and
    // remains so afterwards.
    if (device_->currentViewport() != this) {
        const Result r = device_->setCurrentViewport(this);
        if (failed(r))
            return r;
    }
    return device_->clear(count, rects, flags, colour, z, stencil);
}

} // namespace gfx
