/*
 * Builds the lists of display and sound devices from what a DeviceEnumerationSource reports. For
 * displays, enumerateDisplays collects hardware devices with their modes, probe opens each one to
 * learn its texture formats, and rate turns those findings into the usable flag. The order is
 * fixed, since probe needs the modes and rate reads what probe wrote. The refresh methods rebuild
 * their list, so pointers obtained from getDevice, getSoundDevice or findSoundDevice do not
 * outlive a refresh.
 */
#include "render/DeviceEnumerator.h"

#include <cstdio>

namespace deviceenumerator {

using Source = DeviceEnumerationSource;

// An unlisted depth such as 15 gives 0, which matches no bit of renderDepths, so a mode of that
// depth is rejected.
std::uint32_t depthFlag(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 8: return 0x800;
    case 16: return 0x400;
    case 24: return 0x200;
    case 32: return 0x100;
    default: return 0;
    }
}

// The masks describe 5-6-5 colour: five red bits, six green, five blue.
Source::Mode fallbackMode()
{
    Source::Mode mode;
    mode.width = 640;
    mode.height = 480;
    mode.bitsPerPixel = 16;
    mode.format.flags = gfx::kPfRgb;
    mode.format.bitCount = 16;
    mode.format.redMask = 0xF800;
    mode.format.greenMask = 0x07E0;
    mode.format.blueMask = 0x001F;
    return mode;
}

} // namespace deviceenumerator

// enumerateDisplays leaves out a device with this GUID even if it reports hardware.
const gfx::Guid& DeviceEnumerator::skippedDeviceGuid()
{
    static const gfx::Guid guid{0x8767DF22, 0xBACC, 0x11D1, {0x89, 0x69, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
    return guid;
}

// Writes the eleven fields in decimal, so a byte of 0x89 becomes 137. Equal GUIDs give equal
// texts, which lets driverChoices use the text as its grouping key.
std::string DeviceEnumerator::guidText(const gfx::Guid& g)
{
    char text[160];
    std::snprintf(text, sizeof text, "%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu", static_cast<unsigned long>(g.data1),
                  static_cast<unsigned long>(g.data2), static_cast<unsigned long>(g.data3),
                  static_cast<unsigned long>(g.data4[0]), static_cast<unsigned long>(g.data4[1]),
                  static_cast<unsigned long>(g.data4[2]), static_cast<unsigned long>(g.data4[3]),
                  static_cast<unsigned long>(g.data4[4]), static_cast<unsigned long>(g.data4[5]),
                  static_cast<unsigned long>(g.data4[6]), static_cast<unsigned long>(g.data4[7]));
    return text;
}

DeviceEnumerator::DeviceEnumerator(DeviceEnumerationSource& source, Progress progress)
    : source_(source), progress_(progress ? std::move(progress) : Progress([](int) {}))
{
    progress_(200);
    // The result is not needed here: a failed enumeration leaves displays_ empty and the loops
    // below have nothing to do.
    enumerateDisplays();
    progress_(300);
    for (DisplayDevice& device : displays_)
        probe(device);
    progress_(400);
    for (DisplayDevice& device : displays_)
        rate(device);
    refreshSoundDevices();
}

const DeviceEnumerator::DisplayDevice* DeviceEnumerator::getDevice(int index) const
{
    return index >= 0 && index < getDeviceCount() ? &displays_[static_cast<std::size_t>(index)] : nullptr;
}

const DeviceEnumerator::SoundDevice* DeviceEnumerator::getSoundDevice(int index) const
{
    return index >= 0 && index < getSoundDeviceCount() ? &sounds_[static_cast<std::size_t>(index)] : nullptr;
}

bool DeviceEnumerator::refreshDevices()
{
    // The old list is cleared before the source is asked, so after a failure there are no display
    // devices at all.
    if (!enumerateDisplays())
        return false;
    for (DisplayDevice& device : displays_)
        probe(device);
    for (DisplayDevice& device : displays_)
        rate(device);
    return true;
}

bool DeviceEnumerator::enumerateDisplays()
{
    displays_.clear();
    std::vector<deviceenumerator::Source::Driver> drivers;
    if (!source_.drivers(drivers))
        return false;
    for (const deviceenumerator::Source::Driver& driver : drivers) {
        std::vector<deviceenumerator::Source::Device3D> devices;
        if (!source_.devices(driver, devices))
            continue;
        progress_(100);
        std::vector<deviceenumerator::Source::Mode> modes;
        // A failed query may have left some modes behind; they are dropped, and the driver's
        // devices then get the fallback mode.
        if (!source_.modes(driver, modes))
            modes.clear();
        std::vector<DisplayDevice> found;
        for (const deviceenumerator::Source::Device3D& device : devices) {
            if (device.guid == skippedDeviceGuid() || !device.hardware)
                continue;
            DisplayDevice record;
            record.name = driver.description;
            if (!driver.primary)
                record.driverGuid = driver.guid;
            record.deviceGuid = device.guid;
            record.driverGuidText = guidText(record.driverGuid);
            record.deviceGuidText = guidText(record.deviceGuid);
            record.renderDepths = device.renderDepths;
            // Both bits are required: a value of 0x4 alone does not set the flag.
            if ((device.textureOpCaps & 0xC) == 0xC)
                record.formatFlags |= FormatTextureOps;
            // A mode must be at least 640 by 480 at 16 bits and of a depth the device can render.
            // 640 x 400 fails on height, and 800 x 600 x 32 passes only if renderDepths contains
            // 0x100.
            for (const deviceenumerator::Source::Mode& mode : modes)
                if (mode.width >= 640 && mode.height >= 480 && mode.bitsPerPixel >= 16 &&
                    (device.renderDepths & deviceenumerator::depthFlag(mode.bitsPerPixel)) != 0)
                    record.modes.push_back(mode);
            // Keeps the list from being empty, so probe has at least one mode to try.
            if (record.modes.empty())
                record.modes.push_back(deviceenumerator::fallbackMode());
            record.driver = driver;
            record.device = device;
            found.push_back(std::move(record));
        }
        // The records of each driver go to the head of the list.
        found.insert(found.end(), std::make_move_iterator(displays_.begin()), std::make_move_iterator(displays_.end()));
        // Drivers therefore end up in reverse order while devices within a driver keep theirs: A
        // with a1 and a2, then B with b1, gives b1, a1, a2.
        displays_ = std::move(found);
    }
    return true;
}

// Tries the modes in order and takes the formats from the first that opens. If none opens, no
// texture format is recorded and rate finds the device unusable.
void DeviceEnumerator::probe(DisplayDevice& device)
{
    std::vector<gfx::PixelFormat> formats;
    bool opened = false;
    for (const deviceenumerator::Source::Mode& mode : device.modes) {
        formats.clear();
        if (source_.textureFormats(device.driver, device.device, mode, formats)) {
            opened = true;
            break;
        }
    }
    if (!opened)
        return;
    bool found1555 = false;
    for (const gfx::PixelFormat& f : formats) {
        const bool palettised = (f.flags & gfx::kPfPaletteIndexed8) != 0;
        // The palette test comes first, so an indexed format is not examined by its masks. It also
        // counts as FormatAlpha8.
        if (palettised) {
            device.paletteState = 1;
            device.formatFlags |= FormatAlpha8;
        } else if (f.bitCount == 8 && (f.flags & gfx::kPfAlphaPixels)) {
            device.formatFlags |= FormatAlpha8;
        } else if (f.bitCount == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F) {
            device.has565 = true;
        } else if (f.bitCount == 16 && f.alphaMask == 0x8000 && f.redMask == 0x7C00) {
            device.formatFlags |= Format1555;
            found1555 = true;
        } else if (f.bitCount == 16 && f.alphaMask == 0xF000) {
            device.formatFlags |= Format4444;
        } else if (f.bitCount == 32 && f.alphaMask == 0xFF000000u) {
            device.formatFlags |= Format8888;
        } else if (f.bitCount == 16 && ((f.redMask == 0xFF && f.alphaMask == 0xFF00) ||
                                        (f.redMask == 0xFF00 && f.alphaMask == 0xFF))) {
            device.formatFlags |= Format88;
        }
    }
    // 5-6-5 counts only together with 1555. The check waits until after the loop because the
    // formats may come in any order.
    if (!found1555)
        device.has565 = false;
}

void DeviceEnumerator::rate(DisplayDevice& device)
{
    const bool palettised = device.paletteState != 0;
    const bool has1555 = (device.formatFlags & Format1555) != 0;
    const bool anyFormat = (device.formatFlags & (FormatAlpha8 | Format88 | Format4444 | Format8888)) != 0;
    // Without a palette a device needs 1555, 5-6-5 and one of the four formats in anyFormat. A
    // palettised device passes, because probe gave it FormatAlpha8 along with its palette state.
    device.usable = !((!palettised && !has1555) || !anyFormat || (!palettised && !device.has565));
    // State 2 marks a palette together with 5-6-5. As the test above is only for non-zero, rating
    // a device again gives the same result.
    if (palettised && device.has565)
        device.paletteState = 2;
}

bool DeviceEnumerator::refreshSoundDevices()
{
    sounds_.clear();
    std::vector<deviceenumerator::Source::SoundEntry> entries;
    if (!source_.soundDevices(entries))
        return false;
    for (const deviceenumerator::Source::SoundEntry& entry : entries) {
        deviceenumerator::Source::SoundCaps caps;
        if (!source_.soundCaps(entry, caps))
            continue;
        progress_(500);
        // The primary entry is still opened and reported as progress, but it is not listed.
        if (entry.primary)
            continue;
        SoundDevice device;
        device.description = entry.description;
        device.guid = entry.guid;
        device.hardware3DBuffers = caps.hardware3DBuffers;
        device.hardwareMemory = caps.hardwareMemory;
        device.acoustics = source_.acoustics(entry);
        sounds_.push_back(std::move(device));
    }
    return true;
}

const DeviceEnumerator::SoundDevice* DeviceEnumerator::findSoundDevice(const gfx::Guid& guid) const
{
    for (const SoundDevice& device : sounds_)
        if (device.guid == guid)
            return &device;
    return nullptr;
}

// Returns a copy of the description, so the name stays valid after a refresh; an unknown GUID
// gives an empty optional.
std::optional<std::string> DeviceEnumerator::findSoundDeviceName(const gfx::Guid& guid) const
{
    const SoundDevice* device = findSoundDevice(guid);
    if (device == nullptr)
        return std::nullopt;
    return device->description;
}

// The product is formed in 64 bits, so 100000 * 100000 / 50000 gives 200000 although the product
// exceeds 32 bits. Division truncates toward zero: -7 * 1 / 2 is -3. The quotient itself must fit
// 32 bits. A zero divisor returns -1, which a caller cannot tell from a real result of -1.
std::int32_t multiplyDivide(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * b / c);
}
