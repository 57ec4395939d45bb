/*
 * Passes render states straight to the attached device; while none is attached, a state change is
 * simply dropped.
 */
#include "render/D3D7FogTable.h"

#include "platform/gfx/Device.h"

void D3D7FogTable::attachDevice(gfx::Device* device)
{
    device_ = device;
    if (device_)
        sendStateToDevice();
}

void D3D7FogTable::setRenderState(std::uint32_t state, std::uint32_t value)
{
    if (device_)
        device_->setRenderState(static_cast<gfx::RenderState>(state), value);
}
