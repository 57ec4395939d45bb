/*
 * Plays DirectSound-style buffers through OpenAL. A secondary buffer keeps its samples in a ring
 * that the program fills through lock and unlock; feedLocked copies the ring chunk by chunk into a
 * short queue of OpenAL buffers, and pumpLocked takes back the played ones, refills the queue and
 * detects the end of a one-shot. The playing position is queueStart_ plus OpenAL's offset in the
 * queue, while feed_ runs ahead of it. A primary buffer has no ring and mainly keeps settings.
 * Methods ending in Locked expect the caller to hold the device mutex, with the OpenAL context
 * current.
 */
#include "platform/sound/Buffer.h"

#include "platform/sound/Listener.h"
#include "platform/sound/PropertySet.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/detail/AlDevice.h"
#include "platform/sound/detail/Efx.h"
#include "platform/win/Sync.h"

#include <AL/al.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dsound {

namespace {

// A full queue holds 4 x 512 = 2048 frames, about 93 ms at 22050 Hz and normal pitch. That is how
// long the sound lasts without another pump.
constexpr int QueueLength = 4;
constexpr std::uint32_t ChunkFrames = 512;

// Volumes are hundredths of a decibel, so the gain is 10^(volume/2000): 0 gives 1.0, -600 about
// 0.5 and -2000 gives 0.1. The minimum is turned into true silence instead of a very small gain.
float volumeToGain(std::int32_t volume)
{
    return volume <= DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
}

} // namespace

Buffer::Buffer(SoundDevice* device, const BufferDesc& desc) : device_(device), flags_(desc.flags)
{
    if (desc.format)
        format_ = *desc.format;
    if (!isPrimary()) {
        // The ring starts silent: 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit
        // silence is 0.
        ring_.assign(desc.bufferBytes, format_.bitsPerSample == 8 ? 0x80 : 0);
        frequency_ = format_.samplesPerSec;
    } else {
        format_ = WaveFormat{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    }
}

Buffer::~Buffer()
{
    if (!device_)
        return;
    std::lock_guard lock(device_->mutex_);
    device_->al_->makeCurrent();
    // OpenAL refuses to delete a buffer that is still attached to a source, so the source is
    // stopped, emptied and deleted before the buffers.
    if (source_) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
    }
    // Queued names join the free ones so that one call deletes them all.
    for (auto& [al, bytes] : queued_)
        freeAl_.push_back(al);
    if (!freeAl_.empty())
        alDeleteBuffers(static_cast<ALsizei>(freeAl_.size()), freeAl_.data());
    device_->efx_->deleteFilter(sendFilter_);
    device_->detach(this);
}

// Makes the source and its queue buffers and gives the source its first settings. It neither locks
// nor selects the context, so the caller must have the context current.
bool Buffer::createSource()
{
    // Clears any older error, so that the check below speaks only of these calls.
    alGetError();
    alGenSources(1, &source_);
    freeAl_.resize(QueueLength);
    alGenBuffers(QueueLength, freeAl_.data());
    if (alGetError() != AL_NO_ERROR)
        return false;
    if (is3D()) {
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(source_, AL_ROLLOFF_FACTOR, device_->listener()->current_.rolloffFactor);
        // applySpatialLocked copies pending_ over spatial_, so pending_ is first set to the values
        // that should hold.
        pending_ = spatial_;
        applySpatialLocked();
    } else {
        // A source at the listener's own position with no rolloff sounds the same wherever the
        // listener goes.
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
        applyGainLocked();
    }
    return alGetError() == AL_NO_ERROR;
}

int Buffer::alFormat() const
{
    if (format_.channels == 2)
        return format_.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    return format_.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
}

HRESULT Buffer::getCaps(BufferCaps* caps) const
{
    if (!caps)
        return DSERR_INVALIDPARAM;
    caps->flags = flags_;
    caps->bufferBytes = static_cast<std::uint32_t>(ring_.size());
    return DS_OK;
}

HRESULT Buffer::getFormat(WaveFormat* format) const
{
    if (!format)
        return DSERR_INVALIDPARAM;
    *format = format_;
    return DS_OK;
}

// Only the primary buffer's format can change, and here it is just recorded; a secondary buffer
// keeps the format it was created with.
HRESULT Buffer::setFormat(const WaveFormat& format)
{
    if (!isPrimary())
        return DSERR_INVALIDCALL;
    if (format.formatTag != WAVE_FORMAT_PCM || format.channels < 1 || format.channels > 2)
        return DSERR_INVALIDPARAM;
    format_ = format;
    return DS_OK;
}

HRESULT Buffer::queryListener(Listener** out)
{
    if (!isPrimary() || !(flags_ & DSBCAPS_CTRL3D) || !out || !device_)
        return DSERR_UNSUPPORTED;
    *out = device_->listener();
    return DS_OK;
}

// Hands out a scratch copy of the requested range, not the ring itself; nothing reaches the ring
// until unlock. A range running past the end is split in two: with a ring of 1000 bytes, offset
// 800 and 300 bytes, first gets 200 and second gets the 100 from the ring's start. Only one lock
// can be open at a time.
HRESULT Buffer::lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* firstBytes,
                     void** second, std::uint32_t* secondBytes, std::uint32_t flags)
{
    if (isPrimary() || !device_)
        return DSERR_INVALIDCALL;
    if (!first || !firstBytes)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_->mutex_);
    const std::uint32_t size = static_cast<std::uint32_t>(ring_.size());
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    } else if (flags & DSBLOCK_FROMWRITECURSOR) {
        // While playing, the write position is the next byte not yet handed to OpenAL. The modulo
        // is needed because feed_ rests at size, not 0, once a one-shot has queued its end.
        offset = playing_ ? feed_ % size : cursor_;
    }
    if (locked_ || offset >= size || bytes == 0 || bytes > size)
        return locked_ ? DSERR_INVALIDCALL : DSERR_INVALIDPARAM;
    lockOffset_ = offset;
    lockScratch_.resize(bytes);
    const std::uint32_t head = std::min(bytes, size - offset);
    std::memcpy(lockScratch_.data(), ring_.data() + offset, head);
    std::memcpy(lockScratch_.data() + head, ring_.data(), bytes - head);
    *first = lockScratch_.data();
    *firstBytes = head;
    if (second)
        *second = bytes > head ? lockScratch_.data() + head : nullptr;
    if (secondBytes)
        *secondBytes = bytes - head;
    locked_ = true;
    return DS_OK;
}

// Copies the scratch area back, the second part to the ring's start. Chunks already queued were
// copied by OpenAL earlier, so new data in that stretch is heard only when feedLocked reads it
// again.
HRESULT Buffer::unlock(void* first, std::uint32_t firstBytes, void* second, std::uint32_t secondBytes)
{
    if (!device_)
        return DSERR_INVALIDCALL;
    std::lock_guard lock(device_->mutex_);
    if (!locked_ || first != lockScratch_.data())
        return DSERR_INVALIDPARAM;
    const std::uint32_t size = static_cast<std::uint32_t>(ring_.size());
    const std::uint32_t head = std::min<std::uint32_t>(firstBytes, size - lockOffset_);
    std::memcpy(ring_.data() + lockOffset_, lockScratch_.data(), head);
    if (second && secondBytes > 0)
        std::memcpy(ring_.data(), lockScratch_.data() + head,
                    std::min<std::uint32_t>(secondBytes, static_cast<std::uint32_t>(lockScratch_.size()) - head));
    locked_ = false;
    return DS_OK;
}

// Starts from cursor_, where stop or setCurrentPosition left it. On a buffer that is already
// playing it does not restart the sound but only changes the looping mode. The first two
// parameters are ignored.
HRESULT Buffer::play(std::uint32_t, std::uint32_t, std::uint32_t flags)
{
    if (!device_)
        return DSERR_BUFFERLOST;
    std::lock_guard lock(device_->mutex_);
    device_->al_->makeCurrent();
    const bool loop = (flags & DSBPLAY_LOOPING) != 0;
    if (isPrimary()) {
        playing_ = true;
        looping_ = loop;
        return DS_OK;
    }
    if (playing_) {
        // A one-shot whose tail is already queued has feed_ equal to size. Turned into a loop, it
        // must go on from 0, and endQueued_ must be cleared or a later switch back to one-shot
        // would feed nothing more.
        if (loop && !looping_ && endQueued_) {
            feed_ %= static_cast<std::uint32_t>(ring_.size());
            endQueued_ = false;
        }
        looping_ = loop;
        feedLocked();
        return DS_OK;
    }
    looping_ = loop;
    startLocked();
    return DS_OK;
}

// Expects an empty queue: the positions for feeding, playing and notifying all begin at cursor_,
// which would be wrong with old chunks still queued.
void Buffer::startLocked()
{
    feed_ = queueStart_ = cursor_;
    lastNotifyCursor_ = cursor_;
    endQueued_ = false;
    playing_ = true;
    feedLocked();
    if (!queued_.empty())
        alSourcePlay(source_);
}

HRESULT Buffer::stop()
{
    if (!device_)
        return DSERR_BUFFERLOST;
    std::lock_guard lock(device_->mutex_);
    device_->al_->makeCurrent();
    if (isPrimary()) {
        playing_ = false;
        return DS_OK;
    }
    if (playing_) {
        // Read before the flush and while playing_ is still set: flushing loses OpenAL's offset,
        // and cursorLocked returns the old cursor_ for a stopped buffer.
        cursor_ = cursorLocked();
        flushQueueLocked();
        playing_ = false;
    }
    return DS_OK;
}

// Setting AL_BUFFER to 0 detaches the whole queue at once but is allowed only on a stopped source.
// The names return to freeAl_, so the next start has all of them to fill.
void Buffer::flushQueueLocked()
{
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    for (auto& [al, bytes] : queued_)
        freeAl_.push_back(al);
    queued_.clear();
}

// OpenAL counts the byte offset from the start of the queue, including played buffers not yet
// unqueued, and queueStart_ is the ring position of that start. With queueStart_ 4096, offset 1500
// and a ring of 5000 the cursor is 5596 % 5000 = 596.
std::uint32_t Buffer::cursorLocked()
{
    if (!playing_ || ring_.empty())
        return cursor_;
    ALint offset = 0;
    alGetSourcei(source_, AL_BYTE_OFFSET, &offset);
    return static_cast<std::uint32_t>((queueStart_ + static_cast<std::uint64_t>(std::max(offset, 0))) % ring_.size());
}

// Fills every free OpenAL buffer with the next chunk of the ring, stopping early once a one-shot
// has queued its end. With 16-bit mono a chunk is 1024 bytes, so a one-shot ring of 5000 gives
// four full chunks and one of 904, the fifth waiting for a buffer to come free.
void Buffer::feedLocked()
{
    const std::uint32_t size = static_cast<std::uint32_t>(ring_.size());
    const std::uint32_t chunk = ChunkFrames * format_.blockAlign;
    std::vector<std::uint8_t> bytes;
    while (!freeAl_.empty() && !(!looping_ && endQueued_)) {
        std::uint32_t n = looping_ ? chunk : std::min(chunk, size - feed_);
        bytes.resize(n);
        // A looping chunk can cross the ring's end, or go round more than once if the ring is
        // shorter than a chunk. From feed_ 4608 in a ring of 5000, a chunk of 1024 takes 392
        // bytes, then 632 from the start.
        for (std::uint32_t done = 0; done < n;) {
            const std::uint32_t at = feed_ % size;
            const std::uint32_t part = std::min(n - done, size - at);
            std::memcpy(bytes.data() + done, ring_.data() + at, part);
            done += part;
            // A one-shot must not wrap, since reaching size is how its end is recognised.
            feed_ = looping_ ? (at + part) % size : at + part;
        }
        if (!looping_ && feed_ >= size)
            endQueued_ = true;
        const ALuint al = freeAl_.back();
        freeAl_.pop_back();
        alBufferData(al, alFormat(), bytes.data(), static_cast<ALsizei>(n), static_cast<ALsizei>(format_.samplesPerSec));
        alSourceQueueBuffers(source_, 1, &al);
        queued_.emplace_back(al, n);
    }
}

// Keeps the sound going and must be called again before the queue runs dry. It returns played
// chunks to freeAl_, refills them, then looks at whether the source has stopped.
void Buffer::pumpLocked()
{
    if (!playing_ || !source_)
        return;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    const std::uint32_t size = static_cast<std::uint32_t>(ring_.size());
    for (ALint i = 0; i < processed && !queued_.empty(); ++i) {
        ALuint al = queued_.front().first;
        alSourceUnqueueBuffers(source_, 1, &al);
        // Unqueuing takes this chunk out of OpenAL's offset, so queueStart_ moves on by the same
        // number of bytes to keep the cursor steady.
        queueStart_ = static_cast<std::uint32_t>((queueStart_ + static_cast<std::uint64_t>(queued_.front().second)) % size);
        queued_.pop_front();
        freeAl_.push_back(al);
    }
    feedLocked();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        if (!queued_.empty()) {
            alSourcePlay(source_);  // first start, or the queue ran dry
        } else if (!looping_) {
            playing_ = false;  // a one-shot played to its end and starts from the beginning next time
            cursor_ = 0;
            endQueued_ = false;
            // Passing size instead of 0 counts as a move forward to the end, so notifications
            // between the last position and the end still fire; lastNotifyCursor_ then becomes 0.
            notifyLocked(size);
            return;
        }
    }
    notifyLocked(cursorLocked());
}

// Signals the events whose offset lies after the previous position and up to and including the new
// one. After a wrap from 4000 to 500, offsets 4200 and 300 fire but 1000 does not.
void Buffer::notifyLocked(std::uint32_t cursor)
{
    if (notify_.empty())
        return;
    const std::uint32_t previous = lastNotifyCursor_;
    if (cursor == previous)
        return;
    for (const PositionNotify& n : notify_) {
        const bool passed = cursor > previous ? n.offset > previous && n.offset <= cursor
                                              : n.offset > previous || n.offset <= cursor;
        if (passed && n.event)
            win::setEvent(n.event);
    }
    lastNotifyCursor_ = cursor % static_cast<std::uint32_t>(ring_.size());
}

HRESULT Buffer::getStatus(std::uint32_t* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    if (!device_) {
        *status = DSBSTATUS_BUFFERLOST;
        return DS_OK;
    }
    std::lock_guard lock(device_->mutex_);
    device_->al_->makeCurrent();
    // Pumping first lets a one-shot that has just ended be reported as stopped, and also refills
    // the queue of a playing one.
    pumpLocked();
    *status = playing_ ? DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0u) : 0u;
    return DS_OK;
}

HRESULT Buffer::getCurrentPosition(std::uint32_t* play, std::uint32_t* write)
{
    if (!device_ || isPrimary())
        return DSERR_INVALIDCALL;
    std::lock_guard lock(device_->mutex_);
    device_->al_->makeCurrent();
    const std::uint32_t cursor = cursorLocked();
    if (play)
        *play = cursor;
    if (write)
        *write = playing_ ? feed_ % static_cast<std::uint32_t>(ring_.size()) : cursor;
    return DS_OK;
}

HRESULT Buffer::setCurrentPosition(std::uint32_t position)
{
    if (!device_ || isPrimary())
        return DSERR_INVALIDCALL;
    std::lock_guard lock(device_->mutex_);
    if (position >= ring_.size())
        return DSERR_INVALIDPARAM;
    device_->al_->makeCurrent();
    // Rounds down to a whole sample frame, so channels and bytes stay aligned: with blockAlign 4,
    // 1003 becomes 1000.
    position -= position % format_.blockAlign;
    if (playing_) {
        // The queue still holds sound from the old position, so it is dropped and filled again
        // from the new one.
        flushQueueLocked();
        cursor_ = position;
        startLocked();
    } else {
        cursor_ = position;
    }
    return DS_OK;
}

HRESULT Buffer::setVolume(std::int32_t volume)
{
    if (!device_)
        return DSERR_BUFFERLOST;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    // The primary buffer's volume acts on everything heard, through the listener's master gain.
    if (isPrimary()) {
        volume_ = volume;
        device_->listener()->setMasterGain(volumeToGain(volume));
        return DS_OK;
    }
    std::lock_guard lock(device_->mutex_);
    device_->al_->makeCurrent();
    volume_ = volume;
    applyGainLocked();
    return DS_OK;
}

HRESULT Buffer::getVolume(std::int32_t* volume) const
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    *volume = volume_;
    return DS_OK;
}

HRESULT Buffer::setFrequency(std::uint32_t frequency)
{
    if (!device_ || isPrimary())
        return DSERR_INVALIDCALL;
    // Zero means the rate the samples were recorded for, so it is replaced before the range check.
    if (frequency == 0)
        frequency = format_.samplesPerSec;
    if (frequency < 100 || frequency > 200000)
        return DSERR_INVALIDPARAM;
    std::lock_guard lock(device_->mutex_);
    device_->al_->makeCurrent();
    frequency_ = frequency;
    // The rate is changed as a pitch ratio: 44100 on samples of 22050 Hz gives 2.0, twice as fast
    // and an octave higher.
    alSourcef(source_, AL_PITCH, static_cast<float>(frequency) / static_cast<float>(format_.samplesPerSec));
    return DS_OK;
}

HRESULT Buffer::getFrequency(std::uint32_t* frequency) const
{
    if (!frequency)
        return DSERR_INVALIDPARAM;
    *frequency = frequency_;
    return DS_OK;
}

// Sets the gain from the volume, or 0 when the buffer asks to be mute beyond its maximum distance.
// The result depends on the listener's position too, so it must be worked out again when the
// listener moves.
void Buffer::applyGainLocked()
{
    float gain = volumeToGain(volume_);
    if (is3D() && (flags_ & DSBCAPS_MUTE3DATMAXDISTANCE)) {
        const Vector& l = device_->listener()->current_.position;
        const float dx = spatial_.position.x - l.x, dy = spatial_.position.y - l.y, dz = spatial_.position.z - l.z;
        // Squared distances are compared to avoid a root. With a maximum of 100, offsets of 80 and
        // 70 give 11300 > 10000 and mute the sound; exactly 100 is still heard.
        if (dx * dx + dy * dy + dz * dz > spatial_.maxDistance * spatial_.maxDistance)
            gain = 0.0f;
    }
    alSourcef(source_, AL_GAIN, gain);
}

// Makes all pending values current at once and passes them to the source. Without a source or 3D
// only the copy is made.
void Buffer::applySpatialLocked()
{
    spatial_ = pending_;
    dirty_ = false;
    if (!is3D() || !source_)
        return;
    const Spatial& s = spatial_;
    // DirectSound's z axis points away from the viewer and OpenAL's towards him, so z changes sign
    // in all three vectors.
    alSource3f(source_, AL_POSITION, s.position.x, s.position.y, -s.position.z);
    alSource3f(source_, AL_VELOCITY, s.velocity.x, s.velocity.y, -s.velocity.z);
    alSource3f(source_, AL_DIRECTION, s.orientation.x, s.orientation.y, -s.orientation.z);
    alSourcef(source_, AL_CONE_INNER_ANGLE, static_cast<float>(s.insideAngle));
    alSourcef(source_, AL_CONE_OUTER_ANGLE, static_cast<float>(s.outsideAngle));
    alSourcef(source_, AL_CONE_OUTER_GAIN, volumeToGain(s.outsideVolume));
    alSourcef(source_, AL_REFERENCE_DISTANCE, s.minDistance);
    alSourcef(source_, AL_MAX_DISTANCE, s.maxDistance);
    // Must follow the copy to spatial_, as the distance test uses the new position.
    applyGainLocked();
    detail::Efx& efx = *device_->efx_;
    if (efx.available()) {
        efx.deleteFilter(sendFilter_);
        // A negative reverbMix_ means no filter: name 0 is AL_FILTER_NULL, which leaves the send
        // unfiltered.
        sendFilter_ = reverbMix_ >= 0.0f ? efx.makeSendFilter(reverbMix_) : 0;
        alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(efx.slot()), 0, static_cast<ALint>(sendFilter_));
    }
}

// The whole body of a 3D setter, including its returns. The value goes into pending_ after the
// checks; with DS3D_IMMEDIATE it is applied at once, together with any values deferred earlier,
// since applySpatialLocked takes over all of pending_. Otherwise it waits there with dirty_ set.
#define Q7_SPATIAL_SETTER(check, assign)                                                                               \
    if (!is3D() || !device_)                                                                                           \
        return DSERR_UNSUPPORTED;                                                                                      \
    if (!(check))                                                                                                      \
        return DSERR_INVALIDPARAM;                                                                                     \
    std::lock_guard lock(device_->mutex_);                                                                             \
    assign;                                                                                                            \
    dirty_ = true;                                                                                                     \
    if (apply == DS3D_IMMEDIATE) {                                                                                     \
        device_->al_->makeCurrent();                                                                                   \
        applySpatialLocked();                                                                                          \
    }                                                                                                                  \
    return DS_OK;

HRESULT Buffer::setPosition(Vector position, std::uint32_t apply) { Q7_SPATIAL_SETTER(true, pending_.position = position) }
HRESULT Buffer::setVelocity(Vector velocity, std::uint32_t apply) { Q7_SPATIAL_SETTER(true, pending_.velocity = velocity) }
HRESULT Buffer::setConeOrientation(Vector orientation, std::uint32_t apply)
{
    Q7_SPATIAL_SETTER(true, pending_.orientation = orientation)
}
HRESULT Buffer::setConeAngles(std::uint32_t inside, std::uint32_t outside, std::uint32_t apply)
{
    // The outer brackets keep the comma between the two assignments from splitting the macro's
    // argument.
    Q7_SPATIAL_SETTER(inside <= outside && outside <= 360, (pending_.insideAngle = inside, pending_.outsideAngle = outside))
}
HRESULT Buffer::setConeOutsideVolume(std::int32_t volume, std::uint32_t apply)
{
    Q7_SPATIAL_SETTER(volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX, pending_.outsideVolume = volume)
}
HRESULT Buffer::setMinDistance(float distance, std::uint32_t apply)
{
    Q7_SPATIAL_SETTER(distance > 0.0f, pending_.minDistance = distance)
}
HRESULT Buffer::setMaxDistance(float distance, std::uint32_t apply)
{
    Q7_SPATIAL_SETTER(distance > 0.0f, pending_.maxDistance = distance)
}
#undef Q7_SPATIAL_SETTER

// The 3D getters read pending_, so a deferred value is returned as soon as it is set, even before
// it can be heard.
#define Q7_SPATIAL_GETTER(out, value)                                                                                  \
    if (!is3D())                                                                                                       \
        return DSERR_UNSUPPORTED;                                                                                      \
    if (!(out))                                                                                                        \
        return DSERR_INVALIDPARAM;                                                                                     \
    *(out) = (value);                                                                                                  \
    return DS_OK;

HRESULT Buffer::getPosition(Vector* out) const { Q7_SPATIAL_GETTER(out, pending_.position) }
HRESULT Buffer::getVelocity(Vector* out) const { Q7_SPATIAL_GETTER(out, pending_.velocity) }
HRESULT Buffer::getConeOrientation(Vector* out) const { Q7_SPATIAL_GETTER(out, pending_.orientation) }
HRESULT Buffer::getConeOutsideVolume(std::int32_t* out) const { Q7_SPATIAL_GETTER(out, pending_.outsideVolume) }
HRESULT Buffer::getMinDistance(float* out) const { Q7_SPATIAL_GETTER(out, pending_.minDistance) }
HRESULT Buffer::getMaxDistance(float* out) const { Q7_SPATIAL_GETTER(out, pending_.maxDistance) }
#undef Q7_SPATIAL_GETTER

HRESULT Buffer::getConeAngles(std::uint32_t* inside, std::uint32_t* outside) const
{
    if (!is3D())
        return DSERR_UNSUPPORTED;
    if (!inside || !outside)
        return DSERR_INVALIDPARAM;
    *inside = pending_.insideAngle;
    *outside = pending_.outsideAngle;
    return DS_OK;
}

HRESULT Buffer::queryPropertySet(std::unique_ptr<PropertySet>* out)
{
    if (!is3D() || !out)
        return DSERR_UNSUPPORTED;
    *out = std::make_unique<PropertySet>(this);
    return DS_OK;
}

HRESULT Buffer::setNotificationPositions(std::uint32_t count, const PositionNotify* positions)
{
    if (!(flags_ & DSBCAPS_CTRLPOSITIONNOTIFY) || !device_)
        return DSERR_UNSUPPORTED;
    std::lock_guard lock(device_->mutex_);
    if (playing_)
        return DSERR_INVALIDCALL;
    if (count > 0 && !positions)
        return DSERR_INVALIDPARAM;
    // All offsets are checked before the list is replaced, so one bad entry leaves the old list in
    // place. A count of 0 clears it.
    for (std::uint32_t i = 0; i < count; ++i)
        if (positions[i].offset >= ring_.size())
            return DSERR_INVALIDPARAM;
    notify_.assign(positions, positions + count);
    return DS_OK;
}

} // namespace dsound
