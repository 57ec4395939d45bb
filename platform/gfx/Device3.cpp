/*
 * Narrows the base Device to the older interface: capabilities are copied into two descriptions,
 * textures are resolved to their surfaces, and viewport objects become the base's viewport
 * rectangle. A viewport must be added, and given a rectangle, before it can be made current. The
 * device holds one count on an added viewport, while the viewport only points back.
 */
#include "platform/gfx/Device3.h"

#include "platform/gfx/DeviceViewport.h"
#include "platform/gfx/Texture2.h"

namespace gfx {

Device3::Device3(Surface* renderTarget, DeviceType type) : Device(renderTarget), type_(type) {}

Device3::~Device3()
{
    // The back pointer is cleared before the count is dropped: a caller may still hold the
    // viewport, which would otherwise point at a destroyed device.
    for (DeviceViewport* v : viewports_) {
        v->device_ = nullptr;
        v->release();
    }
}

Result Device3::getCaps(DeviceDesc3* hardware, DeviceDesc3* software)
{
    if (!hardware || !software)
        return kInvalidParams;
    DeviceDesc desc;
    const Result r = Device::getCaps(&desc);
    if (failed(r))
        return r;
    DeviceDesc3 mine;
    mine.colourModel = kColourModelRgb;
    mine.devCaps = desc.devCaps;
    mine.triRasterCaps = desc.triRasterCaps;
    mine.lineRasterCaps = desc.lineRasterCaps;
    mine.guardBandLeft = desc.guardBandLeft;
    mine.guardBandTop = desc.guardBandTop;
    mine.guardBandRight = desc.guardBandRight;
    mine.guardBandBottom = desc.guardBandBottom;
    mine.maxTextureBlendStages = desc.maxTextureBlendStages;
    *hardware = type_ == DeviceType::Hardware ? mine : DeviceDesc3{};
    *software = type_ == DeviceType::Hardware ? DeviceDesc3{} : mine;
    return kOk;
}

Result Device3::setTexture(std::uint32_t stage, Texture2* texture)
{
    return Device::setTexture(stage, texture ? texture->surface() : nullptr);
}

Result Device3::addViewport(DeviceViewport* viewport)
{
    if (!viewport || (viewport->device_ && viewport->device_ != this))
        return kInvalidParams;
    // A repeated add takes no second count, matching the destructor's one release per entry.
    if (viewport->device_ == this)
        return kOk;
    viewport->addRef();
    viewport->device_ = this;
    viewports_.push_back(viewport);
    return kOk;
}

Result Device3::setCurrentViewport(DeviceViewport* viewport)
{
    ViewportDesc2 desc;
    if (!viewport || viewport->device_ != this || failed(viewport->getViewport2(&desc)))
        return kInvalidParams;
    // The clip volume is not passed on; only rectangle and depth range reach the base.
    const Viewport rect{desc.x, desc.y, desc.width, desc.height, desc.minZ, desc.maxZ};
    const Result r = setViewport(&rect);
    if (succeeded(r))
        current_ = viewport;
    return r;
}

} // namespace gfx
