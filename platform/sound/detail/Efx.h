#pragma once
// The EFX entry points of an OpenAL device, loaded when the device offers them, and the one
// reverb the device uses (an effect in an auxiliary slot).

#include "platform/sound/DirectSoundTypes.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

namespace dsound::detail {

class Efx {
public:
    // Loads the entry points and makes the reverb; false (and unusable) when the device lacks EFX
    // or the reverb effect.
    bool init(ALCdevice* device);
    void release();
    bool available() const { return slot_ != 0; }
    ALuint slot() const { return slot_; }

    // Sets the reverb from the environment preset, with the record's volume, decay and damping.
    bool setReverb(const ReverbProperties& properties);
    const ReverbProperties& reverb() const { return reverb_; }
    // Silences the reverb's output (its echo of the sounds already played) while held; the echo
    // goes on decaying unheard and is heard again once released.
    bool holdOutput(bool held);

    // A low-pass filter of the given gain for a send, 0 on failure; deleteFilter frees it.
    ALuint makeSendFilter(float gain);
    void deleteFilter(ALuint filter);

private:
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF slotf = nullptr;
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;

    ALuint effect_ = 0;
    ALuint slot_ = 0;
    ReverbProperties reverb_;
    bool held_ = false;
};

} // namespace dsound::detail
