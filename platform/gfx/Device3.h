#pragma once
// The Direct3D 3 device: the drawing of the Direct3D 7 device through the interface of the older
// generation. It reports a hardware and a software description, binds textures through their
// Texture2 interface, takes its viewport from viewport objects and keeps the sub-pixel state; it
// has no state blocks.

#include "platform/gfx/Device.h"

#include <vector>

namespace gfx {

class DeviceViewport;
class Texture2;

// A device description of this generation (252 bytes as the interface reports it); the fields
// the back end reads. A zero colour model: the description is not this device's.
struct DeviceDesc3 {
    std::uint32_t size = 252;
    std::uint32_t colourModel = 0; // 2: RGB
    std::uint32_t devCaps = 0;
    std::uint32_t triRasterCaps = 0;
    std::uint32_t lineRasterCaps = 0;
    float guardBandLeft = 0;
    float guardBandTop = 0;
    float guardBandRight = 0;
    float guardBandBottom = 0;
    std::uint32_t maxTextureBlendStages = 0;
};
constexpr std::uint32_t kColourModelRgb = 2;

class Device3 : public Device {
public:
    Device3(Surface* renderTarget, DeviceType type);

    // The hardware description names this device when it is a hardware one, the software
    // description when it is a software one; the other is left without a colour model.
    Result getCaps(DeviceDesc3* hardware, DeviceDesc3* software);
    // Answers kSurfaceLost (and binds nothing) for a lost texture.
    Result setTexture(std::uint32_t stage, Texture2* texture);

    // Viewport objects: an added one is held until the device goes; the current one's rectangle
    // and depth range are the device's viewport.
    Result addViewport(DeviceViewport* viewport);
    Result setCurrentViewport(DeviceViewport* viewport);
    DeviceViewport* currentViewport() const { return current_; }

protected:
    ~Device3() override;

private:
    // Calls of the newer interface only.
    using Device::applyStateBlock;
    using Device::beginStateBlock;
    using Device::deleteStateBlock;
    using Device::endStateBlock;
    using Device::getCaps;
    using Device::getViewport;
    using Device::setTexture;
    using Device::setViewport;

    DeviceType type_;
    std::vector<DeviceViewport*> viewports_; // counted
    DeviceViewport* current_ = nullptr;
};

} // namespace gfx
