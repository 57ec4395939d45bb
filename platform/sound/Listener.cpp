/*
 * Settings go through two records: setters change pending_, and applyLocked copies it whole into
 * current_ and sends it to OpenAL. Getters read current_, so a deferred value stays invisible
 * until it is applied. An immediate setter carries along any deferred listener values still
 * waiting, since the whole record is applied. The public methods here take the device's mutex
 * before touching either record; applyLocked leaves that to its caller.
 */
#include "platform/sound/Listener.h"

#include "platform/sound/Buffer.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/detail/AlDevice.h"

#include <AL/al.h>

namespace dsound {

HRESULT Listener::setAllParameters(const ListenerParameters& parameters, std::uint32_t apply)
{
    if (parameters.distanceFactor <= 0.0f || parameters.rolloffFactor < 0.0f || parameters.dopplerFactor < 0.0f)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_->mutex_);
    pending_ = parameters;
    dirty_ = true;
    if (apply == DS3D_IMMEDIATE)
        applyLocked();
    return DS_OK;
}

HRESULT Listener::getAllParameters(ListenerParameters* out) const
{
    if (!out)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_->mutex_);
    *out = current_;
    return DS_OK;
}

HRESULT Listener::setPosition(Vector position, std::uint32_t apply)
{
    std::lock_guard lock(device_->mutex_);
    pending_.position = position;
    dirty_ = true;
    if (apply == DS3D_IMMEDIATE)
        applyLocked();
    return DS_OK;
}

HRESULT Listener::getPosition(Vector* out) const
{
    if (!out)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_->mutex_);
    *out = current_.position;
    return DS_OK;
}

HRESULT Listener::setOrientation(Vector front, Vector top, std::uint32_t apply)
{
    std::lock_guard lock(device_->mutex_);
    pending_.front = front;
    pending_.top = top;
    dirty_ = true;
    if (apply == DS3D_IMMEDIATE)
        applyLocked();
    return DS_OK;
}

HRESULT Listener::setRolloffFactor(float rolloff, std::uint32_t apply)
{
    if (rolloff < 0.0f)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_->mutex_);
    pending_.rolloffFactor = rolloff;
    dirty_ = true;
    if (apply == DS3D_IMMEDIATE)
        applyLocked();
    return DS_OK;
}

HRESULT Listener::commitDeferredSettings()
{
    std::lock_guard lock(device_->mutex_);
    device_->al_->makeCurrent();
    // The listener goes first, then the buffers with deferred changes, all in one hold of the
    // lock, so the pump thread cannot run in between.
    applyLocked();
    for (Buffer* buffer : device_->buffers_)
        if (buffer->dirty_)
            buffer->applySpatialLocked();
    return DS_OK;
}

void Listener::setMasterGain(float gain)
{
    std::lock_guard lock(device_->mutex_);
    // Kept as well as sent, because applyLocked sends the gain again each time it runs.
    masterGain_ = gain;
    device_->al_->makeCurrent();
    alListenerf(AL_GAIN, gain);
}

void Listener::applyLocked()
{
    // Compared before the copy below, which would make both values equal and hide the change.
    const bool rolloffChanged = pending_.rolloffFactor != current_.rolloffFactor;
    current_ = pending_;
    dirty_ = false;
    // Our axes are left-handed: z is negated on the way to OpenAL.
    alListener3f(AL_POSITION, current_.position.x, current_.position.y, -current_.position.z);
    alListener3f(AL_VELOCITY, current_.velocity.x, current_.velocity.y, -current_.velocity.z);
    const ALfloat orientation[6] = {current_.front.x, current_.front.y, -current_.front.z,
                                    current_.top.x,   current_.top.y,   -current_.top.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, masterGain_);
    alDopplerFactor(current_.dopplerFactor);
    // OpenAL takes the speed in units per second: at 0.5 metres per unit, 343.3 / 0.5 = 686.6.
    alSpeedOfSound(343.3f / current_.distanceFactor);
    for (Buffer* buffer : device_->buffers_) {
        // OpenAL keeps the rolloff in each source and has no listener-wide value, so a change must
        // reach every 3D source.
        if (rolloffChanged && buffer->is3D())
            alSourcef(buffer->source_, AL_ROLLOFF_FACTOR, current_.rolloffFactor);
        // The cut at the maximum distance depends on where the listener is, so the gain is worked
        // out again here.
        if (buffer->is3D() && (buffer->flags_ & DSBCAPS_MUTE3DATMAXDISTANCE))
            buffer->applyGainLocked();
    }
}

} // namespace dsound
