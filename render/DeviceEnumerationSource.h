#pragma once
// What the device enumerator asks of the machine: the display drivers with their 3D devices,
// display modes and texture formats, and the sound devices with their 3D capabilities. Every
// query may fail; the enumerator then skips the device.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

class DeviceEnumerationSource {
public:
    struct Driver {
        bool primary = false; // the primary display driver has no GUID
        gfx::Guid guid;
        std::string description;
    };
    struct Device3D {
        gfx::Guid guid;
        std::string description;
        bool hardware = false;         // a hardware description is present
        std::uint32_t renderDepths = 0; // 0x800 8, 0x400 16, 0x200 24, 0x100 32 bits
        std::uint32_t textureOpCaps = 0;
    };
    struct Mode {
        int width = 0;
        int height = 0;
        int bitsPerPixel = 0;
        gfx::PixelFormat format;
    };
    struct SoundEntry {
        bool primary = false; // the primary device has no GUID
        gfx::Guid guid;
        std::string description;
    };
    struct SoundCaps {
        std::uint32_t hardware3DBuffers = 0;
        std::uint32_t hardwareMemory = 0;
    };

    virtual ~DeviceEnumerationSource() = default;

    static gfx::PixelFormat pixelFormat(std::uint32_t flags, std::uint32_t bits, std::uint32_t red, std::uint32_t green,
                                        std::uint32_t blue, std::uint32_t alpha)
    {
        gfx::PixelFormat f;
        f.flags = flags;
        f.bitCount = bits;
        f.redMask = red;
        f.greenMask = green;
        f.blueMask = blue;
        f.alphaMask = alpha;
        return f;
    }

    // False when the enumeration itself failed.
    virtual bool drivers(std::vector<Driver>& out) = 0;
    // False: the driver cannot be opened (skipped).
    virtual bool devices(const Driver& driver, std::vector<Device3D>& out) = 0;
    virtual bool modes(const Driver& driver, std::vector<Mode>& out) = 0;
    // Opens a 3D primary surface in the mode and a device on it; false when either fails.
    // On success the device's texture formats.
    virtual bool textureFormats(const Driver& driver, const Device3D& device, const Mode& mode,
                                std::vector<gfx::PixelFormat>& out) = 0;

    virtual bool soundDevices(std::vector<SoundEntry>& out) = 0;
    // False: the device cannot be opened (skipped).
    virtual bool soundCaps(const SoundEntry& device, SoundCaps& out) = 0;
    // True when a 3D buffer on the device offers both reading and writing the acoustics property.
    virtual bool acoustics(const SoundEntry& device) = 0;
};
