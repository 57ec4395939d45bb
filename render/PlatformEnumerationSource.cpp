/*
 * Answers the device enumeration's questions from the platform's drawing and sound layers. Each
 * list method empties its output first and returns false when the platform query fails, so a
 * failed call leaves an empty list. Devices and texture formats are fixed entries, given only
 * after a trial opening of the driver, while drivers, modes and sound devices are copied from what
 * the platform lists.
 */
#include "render/PlatformEnumerationSource.h"

#include "platform/gfx/DirectDraw.h"
#include "platform/gfx/DisplayModes.h"
#include "platform/sound/SoundDeviceList.h"

namespace platformenumerationsource {

// Called once for each driver found; the context is the output vector that drivers passed in.
// Returning true lets the enumeration go on.
bool collectDriver(const gfx::Guid* guid, const char* description, const char*, void* context, void*)
{
    auto& out = *static_cast<std::vector<DeviceEnumerationSource::Driver>*>(context);
    DeviceEnumerationSource::Driver driver;
    // A null or all-zero GUID marks the primary driver. Its guid field then holds no usable
    // identity, which is why opens passes a null pointer for it.
    driver.primary = guid == nullptr || guid->isNull();
    if (guid != nullptr)
        driver.guid = *guid;
    driver.description = description != nullptr ? description : "";
    out.push_back(driver);
    return true;
}

// Tests a driver by creating a DirectDraw object on it and releasing it straight away, so nothing
// stays open afterwards.
bool opens(const DeviceEnumerationSource::Driver& driver)
{
    gfx::DirectDraw* draw = nullptr;
    if (gfx::failed(gfx::directDrawCreateEx(driver.primary ? nullptr : &driver.guid, &draw)) || draw == nullptr)
        return false;
    draw->release();
    return true;
}

// A nonzero alpha mask also sets the alpha flag, so callers give just the masks.
gfx::PixelFormat rgb(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    return DeviceEnumerationSource::pixelFormat(gfx::kPfRgb | (a ? gfx::kPfAlphaPixels : 0u), bits, r, g, b, a);
}

// Carries over the name and the default flag but not the GUID, so the capability queries identify
// a device by these two.
sound::SoundDeviceDesc toDesc(const DeviceEnumerationSource::SoundEntry& entry)
{
    sound::SoundDeviceDesc desc;
    desc.name = entry.description;
    desc.isDefault = entry.primary;
    return desc;
}

} // namespace platformenumerationsource

const gfx::Guid& PlatformEnumerationSource::hardwareDeviceGuid()
{
    static const gfx::Guid guid{0x51A7C3E0, 0x6B2D, 0x4F19, {0x9E, 0x41, 0x37, 0xD2, 0x08, 0xB5, 0x6C, 0x13}};
    return guid;
}

bool PlatformEnumerationSource::drivers(std::vector<Driver>& out)
{
    out.clear();
    return gfx::succeeded(gfx::directDrawEnumerateEx(&platformenumerationsource::collectDriver, &out, 7));
}

bool PlatformEnumerationSource::devices(const Driver& driver, std::vector<Device3D>& out)
{
    out.clear();
    if (!platformenumerationsource::opens(driver))
        return false;
    Device3D device;
    device.guid = hardwareDeviceGuid();
    device.description = "OpenGL hardware";
    device.hardware = true;
    device.renderDepths = 0x400 | 0x200 | 0x100; // 16, 24 and 32 bits
    device.textureOpCaps = 0xC;
    out.push_back(device);
    return true;
}

// The driver is not looked at: every driver gets the same list of modes.
bool PlatformEnumerationSource::modes(const Driver&, std::vector<Mode>& out)
{
    out.clear();
    std::vector<gfx::DisplayModeDesc> modes;
    if (!gfx::listDisplayModes(modes))
        return false;
    for (const gfx::DisplayModeDesc& m : modes)
        out.push_back({m.width, m.height, m.bitsPerPixel, m.format});
    return true;
}

bool PlatformEnumerationSource::textureFormats(const Driver& driver, const Device3D&, const Mode&,
                                               std::vector<gfx::PixelFormat>& out)
{
    out.clear();
    if (!platformenumerationsource::opens(driver))
        return false;
    const gfx::PixelFormat palettised = pixelFormat(gfx::kPfPaletteIndexed8 | gfx::kPfRgb, 8, 0, 0, 0, 0);
    // After the 8-bit palettised format come, as the masks show, 16-bit 5-6-5, 1-5-5-5 and 4-4-4-4
    // and 32-bit 8-8-8-8. The first of these has no alpha mask and so no alpha flag.
    out = {palettised, platformenumerationsource::rgb(16, 0xF800, 0x07E0, 0x001F, 0), platformenumerationsource::rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
           platformenumerationsource::rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000), platformenumerationsource::rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)};
    return true;
}

bool PlatformEnumerationSource::soundDevices(std::vector<SoundEntry>& out)
{
    out.clear();
    std::vector<sound::SoundDeviceDesc> devices;
    if (!sound::listSoundDevices(devices))
        return false;
    for (const sound::SoundDeviceDesc& d : devices) {
        SoundEntry entry;
        entry.primary = d.isDefault;
        entry.description = d.name;
        // The default device keeps the GUID of a fresh entry; the others get theirs rebuilt from
        // four 32-bit words.
        if (!d.isDefault) {
            entry.guid.data1 = d.guidWords[0];
            // The second word holds two fields, the low half first: 0x4F196B2D gives data2 =
            // 0x6B2D and data3 = 0x4F19. The last two words fill data4 from their lowest byte up.
            entry.guid.data2 = static_cast<std::uint16_t>(d.guidWords[1]);
            entry.guid.data3 = static_cast<std::uint16_t>(d.guidWords[1] >> 16);
            for (int i = 0; i < 4; ++i) {
                entry.guid.data4[i] = static_cast<std::uint8_t>(d.guidWords[2] >> (8 * i));
                entry.guid.data4[4 + i] = static_cast<std::uint8_t>(d.guidWords[3] >> (8 * i));
            }
        }
        out.push_back(entry);
    }
    return true;
}

bool PlatformEnumerationSource::soundCaps(const SoundEntry& device, SoundCaps& out)
{
    sound::SoundDeviceCaps caps;
    if (!sound::querySoundDevice(platformenumerationsource::toDesc(device), caps))
        return false;
    out.hardware3DBuffers = caps.sources3D;
    out.hardwareMemory = 0;
    return true;
}

bool PlatformEnumerationSource::acoustics(const SoundEntry& device)
{
    sound::SoundDeviceCaps caps;
    // The query has to succeed before reverb is read, so a device that cannot be queried counts as
    // having none.
    return sound::querySoundDevice(platformenumerationsource::toDesc(device), caps) && caps.reverb;
}
