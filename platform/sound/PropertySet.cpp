/*
 * Reverb settings pass as untyped bytes, picked out by a set and a property number, and are copied
 * with memcpy so the caller's pointer needs no alignment. The listener reverb goes to the device's
 * one reverb object, while the mix is stored in the buffer this object points to. That buffer must
 * outlive the object, which does not own it. Calls check that the device still exists and has
 * reverb before they take its lock.
 */
#include "platform/sound/PropertySet.h"

#include "platform/sound/Buffer.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/detail/AlDevice.h"
#include "platform/sound/detail/Efx.h"

#include <cstring>

namespace dsound {

HRESULT PropertySet::querySupport(PropertySetId set, std::uint32_t property, std::uint32_t* support)
{
    if (!support)
        return DSERR_INVALIDPARAM;
    *support = 0;
    // The device clears this pointer in its buffers when it is destroyed, so a buffer that
    // outlives it ends here, with support already at 0.
    if (!buffer_->device_ || !buffer_->device_->hasReverb())
        return DSERR_UNSUPPORTED;
    const bool known = (set == PropertySetId::ListenerReverb && property == LISTENER_REVERB_ALL)
                       || (set == PropertySetId::BufferReverb && property == BUFFER_REVERB_MIX);
    if (!known)
        return DSERR_UNSUPPORTED;
    *support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    return DS_OK;
}

HRESULT PropertySet::set(PropertySetId set, std::uint32_t property, const void* data, std::uint32_t size)
{
    SoundDevice* device = buffer_->device_;
    if (!device || !device->hasReverb())
        return DSERR_UNSUPPORTED;
    if (!data)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device->mutex_);
    device->al_->makeCurrent();
    if (set == PropertySetId::ListenerReverb && property == LISTENER_REVERB_ALL) {
        // A larger size is accepted and the extra bytes are ignored.
        if (size < sizeof(ReverbProperties))
            return DSERR_INVALIDPARAM;
        ReverbProperties properties;
        std::memcpy(&properties, data, sizeof properties);
        if (properties.environment > 25)
            return DSERR_INVALIDPARAM;
        return device->efx_->setReverb(properties) ? DS_OK : DSERR_GENERIC;
    }
    if (set == PropertySetId::BufferReverb && property == BUFFER_REVERB_MIX) {
        if (size < sizeof(float))
            return DSERR_INVALIDPARAM;
        float mix;
        std::memcpy(&mix, data, sizeof mix);
        // A mix outside 0 to 1 is stored as -1: 1.5 reads back as -1, 0.25 as 0.25.
        buffer_->reverbMix_ = mix < 0.0f || mix > 1.0f ? -1.0f : mix;
        buffer_->applySpatialLocked();
        return DS_OK;
    }
    return DSERR_UNSUPPORTED;
}

HRESULT PropertySet::get(PropertySetId set, std::uint32_t property, void* data, std::uint32_t size,
                         std::uint32_t* returned)
{
    SoundDevice* device = buffer_->device_;
    if (!device || !device->hasReverb())
        return DSERR_UNSUPPORTED;
    if (!data)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device->mutex_);
    // The size is part of the match, so a size too small falls through to DSERR_UNSUPPORTED and
    // returned is left untouched.
    if (set == PropertySetId::ListenerReverb && property == LISTENER_REVERB_ALL && size >= sizeof(ReverbProperties)) {
        const ReverbProperties properties = device->efx_->reverb();
        std::memcpy(data, &properties, sizeof properties);
        if (returned)
            *returned = sizeof properties;
        return DS_OK;
    }
    if (set == PropertySetId::BufferReverb && property == BUFFER_REVERB_MIX && size >= sizeof(float)) {
        std::memcpy(data, &buffer_->reverbMix_, sizeof(float));
        if (returned)
            *returned = sizeof(float);
        return DS_OK;
    }
    return DSERR_UNSUPPORTED;
}

} // namespace dsound
