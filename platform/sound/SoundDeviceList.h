#pragma once
// The sound output devices of the machine for the device enumeration: the default device first,
// then every device by name, each with a GUID made from its name; and what one device offers.

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

struct SoundDeviceDesc {
    std::string name;
    bool isDefault = false;
    std::uint32_t guidWords[4] = {}; // zero for the default device
};

struct SoundDeviceCaps {
    std::uint32_t sources3D = 0; // mono sources a context on the device offers
    bool reverb = false;         // environmental reverb is available
};

// False when the devices cannot be listed.
bool listSoundDevices(std::vector<SoundDeviceDesc>& out);
// False when the device cannot be opened.
bool querySoundDevice(const SoundDeviceDesc& device, SoundDeviceCaps& out);

} // namespace sound
