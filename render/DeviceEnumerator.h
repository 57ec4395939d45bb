#pragma once
// Collects in one pass the 3D-capable display devices with their modes and texture formats and
// the sound devices with their 3D capabilities, reporting progress (100 per display driver, 200,
// 300, 400 between the passes, 500 per sound device).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/DeviceEnumerationSource.h"

class DeviceEnumerator {
public:
    // Texture format flags.
    static constexpr std::uint32_t FormatAlpha8 = 0x1; // 8-bit with alpha, or palettised 8-bit
    static constexpr std::uint32_t Format1555 = 0x2;
    static constexpr std::uint32_t Format88 = 0x4;
    static constexpr std::uint32_t Format4444 = 0x8;
    static constexpr std::uint32_t Format8888 = 0x10;
    static constexpr std::uint32_t FormatTextureOps = 0x20;

    struct DisplayDevice {
        std::string name;
        gfx::Guid driverGuid;  // zero for the primary display driver
        gfx::Guid deviceGuid;
        std::string driverGuidText;
        std::string deviceGuidText;
        int paletteState = 0;  // 0 none, 1 palettised 8-bit, 2 palettised and 5-6-5
        bool has565 = false;
        std::uint32_t formatFlags = 0;
        std::uint32_t renderDepths = 0;
        std::vector<DeviceEnumerationSource::Mode> modes;
        bool usable = false;
        DeviceEnumerationSource::Driver driver; // what the probe opens again
        DeviceEnumerationSource::Device3D device;
    };
    struct SoundDevice {
        std::string description;
        gfx::Guid guid;
        std::uint32_t hardware3DBuffers = 0;
        std::uint32_t hardwareMemory = 0;
        bool acoustics = false;
    };

    using Progress = std::function<void(int)>;

    DeviceEnumerator(DeviceEnumerationSource& source, Progress progress = {});

    int getDeviceCount() const { return static_cast<int>(displays_.size()); }
    // Null when index is not a device.
    const DisplayDevice* getDevice(int index) const;
    int getSoundDeviceCount() const { return static_cast<int>(sounds_.size()); }
    const SoundDevice* getSoundDevice(int index) const;

    // Runs the display enumeration, probe and rating again; false when the drivers cannot be listed.
    bool refreshDevices();
    bool refreshSoundDevices();
    const SoundDevice* findSoundDevice(const gfx::Guid& guid) const;
    // A copy of the device's description, or nothing.
    std::optional<std::string> findSoundDeviceName(const gfx::Guid& guid) const;

    // The eleven numbers of a GUID as the device setting stores them.
    static std::string guidText(const gfx::Guid& guid);
    // The software device GUID that is never listed.
    static const gfx::Guid& skippedDeviceGuid();

private:
    // The display records, without probe and rating; false when the drivers cannot be listed.
    bool enumerateDisplays();
    void probe(DisplayDevice& device);
    static void rate(DisplayDevice& device);

    DeviceEnumerationSource& source_;
    Progress progress_;
    std::vector<DisplayDevice> displays_;
    std::vector<SoundDevice> sounds_;
};

// a * b / c with a 64-bit product, truncated to 32 bits; -1 when c is 0.
std::int32_t multiplyDivide(std::int32_t a, std::int32_t b, std::int32_t c);
