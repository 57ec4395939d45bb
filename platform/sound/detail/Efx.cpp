/*
 * Drives one reverb through OpenAL's effect extension: init loads the functions and makes an
 * effect and a slot, setReverb fills the effect and attaches it to the slot, and sources reach it
 * through the slot with send filters made here. The calls act on the current context, so a context
 * on the device must be current first. The chosen reverb and the hold state outlive release, and
 * the next init applies them again.
 */
#include "platform/sound/detail/Efx.h"

#include <AL/efx-presets.h>

#include <algorithm>

namespace dsound::detail {

namespace {

// The 26 environments in their numbering.
const EFXEAXREVERBPROPERTIES presets[] = {
    EFX_REVERB_PRESET_GENERIC,       EFX_REVERB_PRESET_PADDEDCELL,      EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,      EFX_REVERB_PRESET_LIVINGROOM,      EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,    EFX_REVERB_PRESET_CONCERTHALL,     EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,         EFX_REVERB_PRESET_HANGAR,          EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,       EFX_REVERB_PRESET_STONECORRIDOR,   EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,        EFX_REVERB_PRESET_CITY,            EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,        EFX_REVERB_PRESET_PLAIN,           EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,     EFX_REVERB_PRESET_UNDERWATER,      EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,         EFX_REVERB_PRESET_PSYCHOTIC,
};

// The pointer's own type decides the cast; the result tells whether the function was found.
template <class F> bool load(F& f, const char* name)
{
    f = reinterpret_cast<F>(alGetProcAddress(name));
    return f != nullptr;
}

} // namespace

bool Efx::init(ALCdevice* device)
{
    // Frees an earlier effect and slot while the old function pointers are still in place.
    release();
    if (!device || !alcIsExtensionPresent(device, "ALC_EXT_EFX"))
        return false;
    const bool loaded = load(genEffects, "alGenEffects") && load(deleteEffects, "alDeleteEffects")
                        && load(effecti, "alEffecti") && load(effectf, "alEffectf") && load(effectfv, "alEffectfv")
                        && load(genSlots, "alGenAuxiliaryEffectSlots")
                        && load(deleteSlots, "alDeleteAuxiliaryEffectSlots")
                        && load(sloti, "alAuxiliaryEffectSloti") && load(slotf, "alAuxiliaryEffectSlotf")
                        && load(genFilters, "alGenFilters") && load(deleteFilters, "alDeleteFilters")
                        && load(filteri, "alFilteri") && load(filterf, "alFilterf");
    if (!loaded)
        return false;
    // Clears any earlier error, so that the check below sees only the calls in between.
    alGetError();
    genEffects(1, &effect_);
    // The type comes first, because the reverb parameters are valid only on an effect of that
    // type. A device without this effect raises an error here, caught below.
    effecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    genSlots(1, &slot_);
    if (alGetError() != AL_NO_ERROR) {
        release();
        return false;
    }
    if (!setReverb(reverb_) || !holdOutput(held_)) {
        release();
        return false;
    }
    return true;
}

// Zeroed names make a second release harmless and turn available() false. Sources must be taken
// off the slot beforehand, as OpenAL refuses to delete a slot in use.
void Efx::release()
{
    if (slot_ && deleteSlots)
        deleteSlots(1, &slot_);
    if (effect_ && deleteEffects)
        deleteEffects(1, &effect_);
    slot_ = 0;
    effect_ = 0;
}

bool Efx::setReverb(const ReverbProperties& properties)
{
    if (!effect_ || !slot_)
        return false;
    // Environments above 25 take the last preset, so the index stays within the 26 entries.
    const EFXEAXREVERBPROPERTIES& p = presets[std::min<std::uint32_t>(properties.environment, 25)];
    alGetError();
    effectf(effect_, AL_EAXREVERB_DENSITY, p.flDensity);
    effectf(effect_, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
    // The record's volume replaces the preset's gain. Values are clamped because one out of range
    // would raise an error and fail the whole call.
    effectf(effect_, AL_EAXREVERB_GAIN, std::clamp(properties.volume, 0.0f, 1.0f));
    effectf(effect_, AL_EAXREVERB_GAINHF, p.flGainHF);
    effectf(effect_, AL_EAXREVERB_GAINLF, p.flGainLF);
    effectf(effect_, AL_EAXREVERB_DECAY_TIME, std::clamp(properties.decayTime, 0.1f, 20.0f));
    // Damping works against the high-frequency ratio: 0.5 gives 1.5, 0 gives 2.0, and 3 would give
    // -1 and is held at 0.1.
    effectf(effect_, AL_EAXREVERB_DECAY_HFRATIO, std::clamp(2.0f - properties.damping, 0.1f, 2.0f));
    effectf(effect_, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
    effectf(effect_, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    effectf(effect_, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    effectfv(effect_, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
    effectf(effect_, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    effectf(effect_, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    effectfv(effect_, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
    effectf(effect_, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
    effectf(effect_, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
    effectf(effect_, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
    effectf(effect_, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
    effectf(effect_, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    effectf(effect_, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
    effectf(effect_, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
    effectf(effect_, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    effecti(effect_, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    // The slot copies the effect's parameters when it is attached, so this must follow all the
    // settings; without it a change would not be heard.
    sloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
    if (alGetError() != AL_NO_ERROR)
        return false;
    // Remembered only on success, so reverb() keeps naming the last setting that was accepted.
    reverb_ = properties;
    return true;
}

bool Efx::holdOutput(bool held)
{
    // Stored even without a slot, so a hold asked for before init takes effect there.
    held_ = held;
    if (!slot_)
        return false;
    alGetError();
    slotf(slot_, AL_EFFECTSLOT_GAIN, held ? 0.0f : 1.0f);
    return alGetError() == AL_NO_ERROR;
}

ALuint Efx::makeSendFilter(float gain)
{
    if (!genFilters)
        return 0;
    ALuint filter = 0;
    alGetError();
    genFilters(1, &filter);
    // The low-pass parameters below exist only once the type is set.
    filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    filterf(filter, AL_LOWPASS_GAIN, std::clamp(gain, 0.0f, 1.0f));
    // High frequencies pass in full, so the filter changes the level and not the tone.
    filterf(filter, AL_LOWPASS_GAINHF, 1.0f);
    if (alGetError() != AL_NO_ERROR) {
        deleteFilter(filter);
        return 0;
    }
    return filter;
}

void Efx::deleteFilter(ALuint filter)
{
    if (filter && deleteFilters)
        deleteFilters(1, &filter);
}

} // namespace dsound::detail
