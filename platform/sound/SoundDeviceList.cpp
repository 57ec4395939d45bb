/*
 * Builds the list of output devices through the ALC enumeration strings and probes a single device
 * for its abilities. The default device comes first with zero GUID words and normally appears
 * again under its own name, where its GUID is hashed from that name. A listed description is what
 * querySoundDevice takes to open the device, so the name must stay exactly as OpenAL gave it.
 */
#include "platform/sound/SoundDeviceList.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace sound {
namespace {

// FNV-1a over the name, spread over four words: the same name gives the same GUID every run.
void guidFromName(const std::string& name, std::uint32_t (&words)[4])
{
    // The hash runs on from word to word, so each word depends on the ones before it.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (int word = 0; word < 4; ++word) {
        for (unsigned char c : name) {
            hash ^= c;
            hash *= 0x100000001B3ull;
        }
        hash ^= static_cast<std::uint64_t>(word + 1);
        hash *= 0x100000001B3ull;
        // Folds the upper half into the lower, so all 64 bits count in the 32 kept.
        words[word] = static_cast<std::uint32_t>(hash >> 32) ^ static_cast<std::uint32_t>(hash);
    }
}

} // namespace

bool listSoundDevices(std::vector<SoundDeviceDesc>& out)
{
    out.clear();
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* defaultName = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
    const ALCchar* names = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
    if (names == nullptr)
        return false;
    SoundDeviceDesc primary;
    primary.name = defaultName ? defaultName : "";
    primary.isDefault = true;
    out.push_back(primary);
    // A list of names, each ended by a zero, the list by an empty name.
    for (const ALCchar* p = names; *p != '\0';) {
        SoundDeviceDesc device;
        device.name = p;
        guidFromName(device.name, device.guidWords);
        // Steps over the name and its zero: an 8-character name moves p by 9.
        p += device.name.size() + 1;
        out.push_back(device);
    }
    return true;
}

bool querySoundDevice(const SoundDeviceDesc& device, SoundDeviceCaps& out)
{
    ALCdevice* handle = alcOpenDevice(device.isDefault || device.name.empty() ? nullptr : device.name.c_str());
    if (handle == nullptr)
        return false;
    out = {};
    out.reverb = alcIsExtensionPresent(handle, "ALC_EXT_EFX") == ALC_TRUE;
    // Without a context sources3D stays 0, but the device did open and the answer is still true.
    if (ALCcontext* context = alcCreateContext(handle, nullptr)) {
        ALCint sources = 0;
        alcGetIntegerv(handle, ALC_MONO_SOURCES, 1, &sources);
        out.sources3D = sources > 0 ? static_cast<std::uint32_t>(sources) : 0;
        alcDestroyContext(context);
    }
    alcCloseDevice(handle);
    return true;
}

} // namespace sound
