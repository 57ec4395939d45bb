#pragma once
// Reads back the listener reverb a sound device holds, through a probe buffer's property set.

#include "platform/sound/Buffer.h"
#include "platform/sound/PropertySet.h"
#include "platform/sound/SoundDevice.h"

#include <cstdint>
#include <memory>

namespace testsupport {

// The environment preset of the device's listener reverb.
inline std::uint32_t listenerReverbEnvironment(dsound::SoundDevice* device)
{
    dsound::BufferDesc desc;
    const dsound::WaveFormat format{dsound::WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    desc.flags = dsound::DSBCAPS_CTRL3D;
    desc.bufferBytes = 64;
    desc.format = &format;
    std::unique_ptr<dsound::Buffer> probe;
    std::unique_ptr<dsound::PropertySet> set;
    dsound::ReverbProperties properties;
    device->createSoundBuffer(desc, &probe);
    probe->queryPropertySet(&set);
    set->get(dsound::PropertySetId::ListenerReverb, dsound::LISTENER_REVERB_ALL, &properties, sizeof properties,
             nullptr);
    return properties.environment;
}

} // namespace testsupport
