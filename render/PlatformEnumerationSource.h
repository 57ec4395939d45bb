#pragma once
// The device enumeration's view of this machine: the drawing device's display driver with its one
// hardware 3D device, the display's modes, the texture formats the drawing device takes, and the
// sound output devices.

#include "render/DeviceEnumerationSource.h"

class PlatformEnumerationSource : public DeviceEnumerationSource {
public:
    // The GUID under which the drawing device's hardware 3D device is listed.
    static const gfx::Guid& hardwareDeviceGuid();

    bool drivers(std::vector<Driver>& out) override;
    bool devices(const Driver& driver, std::vector<Device3D>& out) override;
    bool modes(const Driver& driver, std::vector<Mode>& out) override;
    bool textureFormats(const Driver& driver, const Device3D& device, const Mode& mode,
                        std::vector<gfx::PixelFormat>& out) override;
    bool soundDevices(std::vector<SoundEntry>& out) override;
    bool soundCaps(const SoundEntry& device, SoundCaps& out) override;
    bool acoustics(const SoundEntry& device) override;
};
