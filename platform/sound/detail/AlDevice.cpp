/*
 * Opens and closes an OpenAL device and its context as a pair. Both open methods end with the
 * context current, and a failed context closes the device again. There is no destructor, so the
 * owner calls close, also before opening a second time.
 */
#include "platform/sound/detail/AlDevice.h"

namespace dsound::detail {

bool AlDevice::openDefault()
{
    device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    context = alcCreateContext(device, nullptr);
    if (!context) {
        close();
        return false;
    }
    makeCurrent();
    return true;
}

bool AlDevice::openLoopback(int rate)
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !renderSamples)
        return false;
    device = openLoop(nullptr);
    if (!device)
        return false;
    // Key and value pairs ended by a zero: renderSamples will deliver two floats per frame at the
    // given rate.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    context = alcCreateContext(device, attributes);
    if (!context) {
        close();
        return false;
    }
    makeCurrent();
    return true;
}

void AlDevice::close()
{
    if (context) {
        // A context must not be current when it is destroyed.
        if (alcGetCurrentContext() == context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device)
        alcCloseDevice(device);
    // Cleared pointers make a second close do nothing.
    context = nullptr;
    device = nullptr;
}

void AlDevice::makeCurrent() const
{
    if (context && alcGetCurrentContext() != context)
        alcMakeContextCurrent(context);
}

} // namespace dsound::detail
