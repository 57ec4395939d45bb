// Display and sound device records from a scripted machine: skipped devices, mode filters,
// texture-format probing, rating and sound capabilities.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "render/DeviceEnumerator.h"
#include "render/PlatformEnumerationSource.h"

namespace {

using Source = DeviceEnumerationSource;

gfx::PixelFormat format(std::uint32_t flags, std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                        std::uint32_t a)
{
    return Source::pixelFormat(flags, bits, r, g, b, a);
}

// The formats a scripted device can offer. They differ in flags and channel masks: 5-6-5 has no
// alpha mask, 1-5-5-5 gives alpha the top bit (0x8000), and 8-8 carries luminance in the red mask.
const gfx::PixelFormat Pal8 = format(gfx::kPfPaletteIndexed8 | gfx::kPfRgb, 8, 0, 0, 0, 0);
const gfx::PixelFormat F565 = format(gfx::kPfRgb, 16, 0xF800, 0x07E0, 0x1F, 0);
const gfx::PixelFormat F1555 = format(gfx::kPfRgb | gfx::kPfAlphaPixels, 16, 0x7C00, 0x3E0, 0x1F, 0x8000);
const gfx::PixelFormat F4444 = format(gfx::kPfRgb | gfx::kPfAlphaPixels, 16, 0xF00, 0xF0, 0xF, 0xF000);
const gfx::PixelFormat F8888 = format(gfx::kPfRgb | gfx::kPfAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
const gfx::PixelFormat F88 = format(gfx::kPfLuminance | gfx::kPfAlphaPixels, 16, 0xFF, 0, 0, 0xFF00);

// Only the first field varies, so guid(77) reads as "77,2,3,4,5,6,7,8,9,10,11" in text form and
// two GUIDs are equal exactly when their numbers are.
gfx::Guid guid(std::uint32_t n)
{
    return gfx::Guid{n, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
}

// Answers the enumerator's questions from plain fields that a test fills beforehand. Devices are
// looked up by driver description and texture formats by device description; a description without
// an entry counts as a failed call, which is how a test makes a driver unopenable.
class ScriptedMachine : public Source {
public:
    bool drivers(std::vector<Driver>& out) override
    {
        out = driverList;
        return driversOk;
    }
    bool devices(const Driver& driver, std::vector<Device3D>& out) override
    {
        auto it = deviceLists.find(driver.description);
        if (it == deviceLists.end())
            return false;
        out = it->second;
        return true;
    }
    bool modes(const Driver&, std::vector<Mode>& out) override
    {
        out = modeList;
        return true;
    }
    bool textureFormats(const Driver&, const Device3D& device, const Mode& mode, std::vector<gfx::PixelFormat>& out) override
    {
        // Noted before the checks that may fail, so the list shows the attempts and not just the
        // successes.
        probedModes.push_back(mode.width);
        if (mode.width < probeFromWidth)
            return false;
        auto it = formats.find(device.description);
        if (it == formats.end())
            return false;
        out = it->second;
        return true;
    }
    bool soundDevices(std::vector<SoundEntry>& out) override
    {
        out = sounds;
        return true;
    }
    bool soundCaps(const SoundEntry& device, SoundCaps& out) override
    {
        // The description "broken" stands for a sound device whose capabilities cannot be read.
        if (device.description == "broken")
            return false;
        out.hardware3DBuffers = 32;
        out.hardwareMemory = 1 << 20;
        return true;
    }
    bool acoustics(const SoundEntry& device) override { return device.description == "reverb card"; }

    bool driversOk = true;
    std::vector<Driver> driverList;
    std::map<std::string, std::vector<Device3D>> deviceLists;
    std::vector<Mode> modeList;
    std::map<std::string, std::vector<gfx::PixelFormat>> formats;
    // Modes narrower than this fail to probe; 0 lets every width through.
    int probeFromWidth = 0;
    std::vector<int> probedModes;
    std::vector<SoundEntry> sounds;
};

Source::Mode mode(int w, int h, int bpp)
{
    Source::Mode m;
    m.width = w;
    m.height = h;
    m.bitsPerPixel = bpp;
    return m;
}

// By default a hardware device whose depth bits admit 16- and 32-bit modes but not 24-bit ones, as
// the display test below shows.
Source::Device3D device(const char* name, std::uint32_t id, bool hardware = true, std::uint32_t depths = 0x500)
{
    Source::Device3D d;
    d.guid = guid(id);
    d.description = name;
    d.hardware = hardware;
    d.renderDepths = depths;
    return d;
}

TEST(DeviceEnumerator, DisplayRecordsSkipSoftwareDevicesAndKeepRenderableModes)
{
    ScriptedMachine machine;
    // The third driver has no entry in deviceLists, so its devices call fails and it adds no
    // record.
    machine.driverList = {{true, {}, "display"}, {false, guid(77), "second card"}, {false, guid(78), "unopenable"}};
    auto skipped = device("reference", 0);
    // The device is marked as hardware like "hal", so only its GUID can be the reason it is left
    // out.
    skipped.guid = DeviceEnumerator::skippedDeviceGuid();
    machine.deviceLists["display"] = {device("hal", 1), device("emulation", 2, false), skipped};
    machine.deviceLists["second card"] = {device("hal", 3, true, 0x800)}; // renders only 8 bits
    // For "hal" two of the six survive: 320 x 240 is too small, 640 x 480 x 8 too shallow, 800 x
    // 600 x 24 not among its depths, and 640 x 400 fails on height alone.
    machine.modeList = {mode(320, 240, 16), mode(640, 480, 8), mode(640, 480, 16), mode(800, 600, 24),
                        mode(1024, 768, 32), mode(640, 400, 32)};
    std::vector<int> progress;
    DeviceEnumerator e(machine, [&](int p) { progress.push_back(p); });

    // Four devices sit on openable drivers; the emulated one and the skipped GUID fall out,
    // leaving one record for each of the two drivers.
    ASSERT_EQ(e.getDeviceCount(), 2);
    // The second driver's records went to the head of the list.
    const auto* second = e.getDevice(0);
    const auto* primary = e.getDevice(1);
    EXPECT_EQ(second->name, "second card");
    EXPECT_EQ(second->driverGuidText, "77,2,3,4,5,6,7,8,9,10,11");
    ASSERT_EQ(second->modes.size(), 1u); // none kept: the 640 x 480 x 16 5-6-5 stand-in
    EXPECT_EQ(second->modes[0].format.redMask, 0xF800u);
    EXPECT_EQ(second->modes[0].bitsPerPixel, 16);
    EXPECT_EQ(primary->driverGuidText, "0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(primary->deviceGuidText, "1,2,3,4,5,6,7,8,9,10,11");
    ASSERT_EQ(primary->modes.size(), 2u); // 16 and 32 bits at 640 x 480 and above
    EXPECT_EQ(primary->modes[0].width, 640);
    EXPECT_EQ(primary->modes[1].width, 1024);
    // An index outside the list gives null on either side, so callers can probe without checking
    // the count.
    EXPECT_EQ(e.getDevice(2), nullptr);
    EXPECT_EQ(e.getDevice(-1), nullptr);
    // The constructor enumerates and reports as it goes. The values do not rise steadily, so the
    // exact sequence is compared.
    EXPECT_EQ(progress, (std::vector<int>{200, 100, 100, 300, 400}));

    // A failed refresh leaves the list empty instead of keeping the two old records; pointers
    // taken from getDevice earlier must not be used after it.
    machine.driversOk = false;
    EXPECT_FALSE(e.refreshDevices());
    EXPECT_EQ(e.getDeviceCount(), 0);
}

TEST(DeviceEnumerator, TextureFormatsGiveFlagsAndRating)
{
    struct Case {
        const char* name;
        std::vector<gfx::PixelFormat> formats;
        std::uint32_t flags;
        int paletteState;
        bool has565;
        bool usable;
    };
    // Comparing rows shows how the results arise. Palettised adds 0x1 and 1-5-5-5 adds 0x2, while
    // 5-6-5 has its own field and counts only together with 1-5-5-5. The palette state is 2 with
    // palettised and 1-5-5-5, 1 with palettised alone and 0 without palettised. A device with
    // 1-5-5-5 alone is still not usable.
    const Case cases[] = {
        {"palettised and both 16-bit", {Pal8, F565, F1555}, 0x3, 2, true, true},
        {"5-6-5 without 1-5-5-5 is dropped", {Pal8, F565}, 0x1, 1, false, true},
        {"all but palettised", {F565, F1555, F4444, F8888, F88}, 0x1E, 0, true, true},
        {"only 1-5-5-5", {F1555}, 0x2, 0, false, false},
        {"no probe", {}, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine machine;
        machine.driverList = {{true, {}, "display"}};
        machine.deviceLists["display"] = {device("hal", 1)};
        machine.modeList = {mode(640, 480, 16), mode(800, 600, 16)};
        machine.probeFromWidth = 800; // the first mode fails, the second opens
        // An empty list is left out of the map, so textureFormats fails at both widths. That tests
        // a device that never opens, not one that opens and offers nothing.
        if (!c.formats.empty())
            machine.formats["hal"] = c.formats;
        DeviceEnumerator e(machine);
        ASSERT_EQ(e.getDeviceCount(), 1);
        const auto* d = e.getDevice(0);
        EXPECT_EQ(d->formatFlags, c.flags);
        EXPECT_EQ(d->paletteState, c.paletteState);
        EXPECT_EQ(d->has565, c.has565);
        EXPECT_EQ(d->usable, c.usable);
        // The 640 attempt fails and the search goes on to 800, so a failing first mode does not
        // condemn the device.
        EXPECT_EQ(machine.probedModes, (std::vector<int>{640, 800}));
    }
}

TEST(DeviceEnumerator, SoundDevicesSkipThePrimaryAndTheUnopenable)
{
    ScriptedMachine machine;
    // Two of the four are listed: the primary is skipped by its flag, and "broken" because its
    // capabilities cannot be read.
    machine.sounds = {{true, {}, "primary"}, {false, guid(5), "reverb card"}, {false, guid(6), "broken"},
                      {false, guid(7), "plain card"}};
    std::vector<int> progress;
    DeviceEnumerator e(machine, [&](int p) { progress.push_back(p); });
    ASSERT_EQ(e.getSoundDeviceCount(), 2);
    EXPECT_EQ(e.getSoundDevice(0)->description, "reverb card");
    EXPECT_TRUE(e.getSoundDevice(0)->acoustics);
    EXPECT_EQ(e.getSoundDevice(0)->hardware3DBuffers, 32u);
    EXPECT_FALSE(e.getSoundDevice(1)->acoustics);
    EXPECT_EQ(e.getSoundDevice(2), nullptr);
    // The search returns a pointer to the list's own record, not a copy. Devices that were
    // skipped, such as guid(6), are not found.
    EXPECT_EQ(e.findSoundDevice(guid(7)), e.getSoundDevice(1));
    EXPECT_EQ(e.findSoundDevice(guid(6)), nullptr);
    EXPECT_EQ(e.findSoundDeviceName(guid(5)), "reverb card");
    // An unknown GUID gives an empty optional, which stays distinct from a device with an empty
    // name.
    EXPECT_FALSE(e.findSoundDeviceName(guid(9)).has_value());
    // Three reports match the three entries other than the primary, the unreadable one among them.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 500), 3);
    // A refresh rebuilds the list; if it appended, the count would be 4.
    EXPECT_TRUE(e.refreshSoundDevices());
    EXPECT_EQ(e.getSoundDeviceCount(), 2);
}

TEST(DeviceEnumerator, MultiplyDivideKeepsTheWideProduct)
{
    // The product is 10,000,000,000, too large for 32 bits, though the quotient 10,000,000 fits.
    // The next line shows truncation toward zero, as -21 / 2 gives -10 and not -11, and a zero
    // divisor returns -1 instead of trapping.
    EXPECT_EQ(multiplyDivide(100000, 100000, 1000), 10000000);
    EXPECT_EQ(multiplyDivide(-7, 3, 2), -10);
    EXPECT_EQ(multiplyDivide(5, 5, 0), -1);
}

TEST(DeviceEnumerator, ThisMachineListsTheDrawingDeviceWithUsableFormats)
{
    // Runs against the real platform source, so the checks are limited to what holds on any
    // machine: size and depth limits, not particular modes.
    PlatformEnumerationSource machine;
    DeviceEnumerator e(machine);
    ASSERT_EQ(e.getDeviceCount(), 1);
    const auto* d = e.getDevice(0);
    EXPECT_EQ(d->driverGuidText, "0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(d->deviceGuidText, DeviceEnumerator::guidText(PlatformEnumerationSource::hardwareDeviceGuid()));
    EXPECT_TRUE(d->usable);
    EXPECT_EQ(d->paletteState, 2);
    ASSERT_FALSE(d->modes.empty());
    for (const auto& m : d->modes) {
        EXPECT_GE(m.width, 640);
        EXPECT_GE(m.height, 480);
        EXPECT_GE(m.bitsPerPixel, 16);
    }
    // Sound devices answer by GUID; the default device is never listed.
    for (int i = 0; i < e.getSoundDeviceCount(); ++i) {
        // The loop may run zero times, so the test also passes on a machine without sound devices.
        const auto* s = e.getSoundDevice(i);
        EXPECT_FALSE(s->guid.isNull());
        EXPECT_EQ(e.findSoundDeviceName(s->guid), s->description);
    }
}

} // namespace
