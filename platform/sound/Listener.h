#pragma once
// The 3D listener of a sound device. Positions are in the caller's left-handed axes (x right,
// y up, z forward); deferred settings of the listener and of every 3D buffer take effect together
// on commitDeferredSettings.

#include "platform/sound/DirectSoundTypes.h"

namespace dsound {

class SoundDevice;

class Listener {
public:
    explicit Listener(SoundDevice* device) : device_(device) {}

    HRESULT setAllParameters(const ListenerParameters& parameters, std::uint32_t apply);
    HRESULT getAllParameters(ListenerParameters* out) const;
    HRESULT setPosition(Vector position, std::uint32_t apply);
    HRESULT getPosition(Vector* out) const;
    HRESULT setOrientation(Vector front, Vector top, std::uint32_t apply);
    HRESULT setRolloffFactor(float rolloff, std::uint32_t apply);
    HRESULT commitDeferredSettings();

    // The gain of everything the device plays (the primary buffer's volume).
    void setMasterGain(float gain);
    float masterGain() const { return masterGain_; }

private:
    friend class Buffer;
    friend class SoundDevice;
    void applyLocked();

    SoundDevice* device_;
    ListenerParameters current_;
    ListenerParameters pending_;
    bool dirty_ = false;
    float masterGain_ = 1.0f;
};

} // namespace dsound
