/*
 * Plays one sample through a device buffer, either its own or one lent from a pool. create opens
 * the source, builds the decoder, fills the buffer and applies the settings; only then is ready_
 * set and do the other calls work. A streaming buffer is used as a ring: service must be called
 * regularly to decode new data over the part already played, and to stop the sound once the bytes
 * counted in bytesLeft_ have run out. Positions are divided by Scale on the way to the device and
 * multiplied on the way back. A failure inside create releases everything.
 */
#include "audio/SoundBuffer.h"

#include "audio/SoundConversions.h"
#include "audio/SoundSettings.h"
#include "audio/archives/AudioDecoder.h"
#include "audio/archives/SampleSource.h"
#include "platform/sound/Buffer.h"
#include "platform/sound/Listener.h"
#include "platform/sound/PropertySet.h"
#include "platform/sound/SoundDevice.h"
#include "platform/win/Sync.h"

#include <algorithm>
#include <cstring>

const SoundCone defaultCone{360, 360, 100, 1.0f, 25.0f};

namespace {

constexpr float Scale = 64.0f;

// World units become device units: 640 becomes 10. Positions, velocities and orientations pass
// through here or are divided the same way.
dsound::Vector toDevice(const Vector3& v)
{
    return {v.x / Scale, v.y / Scale, v.z / Scale};
}

Vector3 fromDevice(const dsound::Vector& v)
{
    return {v.x * Scale, v.y * Scale, v.z * Scale};
}

} // namespace

SoundBuffer::SoundBuffer(dsound::SoundDevice* device, dsound::Listener* listener)
    : device_(device), listener_(listener)
{
}

SoundBuffer::~SoundBuffer()
{
    release();
}

// May be called in any state, and repeatedly. The device buffer goes before the event handles it
// may signal, and the decoder before the source it reads from. A pooled buffer is stopped but not
// destroyed, because owned_ is empty for it.
void SoundBuffer::release()
{
    if (buffer_)
        buffer_->stop();
    properties_.reset();
    owned_.reset();
    buffer_ = nullptr;
    decoder_.reset();
    source_.reset();
    for (win::HANDLE& event : events_) {
        if (event)
            win::closeHandle(event);
        event = nullptr;
    }
    notifyCount_ = 0;
    hasNotify_ = false;
    ready_ = false;
    paused_ = false;
    clearCountdown();
}

int SoundBuffer::fail()
{
    release();
    return Failed;
}

// An endPosition_ of -1 means that no end of the sample has been found in the buffer.
void SoundBuffer::clearCountdown()
{
    ending_ = false;
    bytesLeft_ = 0;
    endPosition_ = -1;
    lastPlayCursor_ = 0;
}

// Begins counting down the bytes between the play cursor and the end of the sample, across the
// wrap if needed: with a size of 1000, a cursor at 900 and an end at 100, 200 bytes are left.
// endPosition_ can equal size_, hence its own modulo.
void SoundBuffer::startCountdown(std::uint32_t playCursor)
{
    ending_ = true;
    lastPlayCursor_ = playCursor;
    const std::uint32_t end = endPosition_ >= 0 ? static_cast<std::uint32_t>(endPosition_) % size_ : nextWrite_;
    bytesLeft_ = static_cast<std::int32_t>((end + size_ - playCursor) % size_);
}

// Keeps the rate of a 3D buffer out of the band around 22050. With an offset of 50, 22060 becomes
// 22100 and 22020 becomes 22000. A rate already moved is returned unchanged, so play can read a
// rate back and pass it through create again.
std::uint32_t SoundBuffer::moveAwayFromCrackle(std::uint32_t rate) const
{
    if (!is3D_)
        return rate;
    const std::uint32_t offset = static_cast<std::uint32_t>(std::max(soundSettings.crackleOffset, 0));
    // Rates of exactly 22050 go up, not down.
    if (rate >= 22050 && rate <= 22050 + offset)
        return 22050 + offset;
    if (rate + offset >= 22050 && rate < 22050)
        return 22050 - offset;
    return rate;
}

void SoundBuffer::silence(void* bytes, std::uint32_t count) const
{
    // Samples of 8 bits are unsigned with their middle at 0x80, so zero bytes would be a full
    // negative swing instead of silence.
    std::memset(bytes, bits_ == 8 ? 0x80 : 0, count);
}

// Takes ownership of the source, even when it fails. pooled may be null, in which case a buffer is
// made to suit the sample. Since release runs first, a caller inside this class must move source_
// out before passing it in, as play does.
int SoundBuffer::create(dsound::Buffer* pooled, std::unique_ptr<SampleSource> source, bool is3D,
                        const Vector3& position, const Vector3& coneOrientation, const Vector3& velocity,
                        const SoundCone& cone, int volume, std::uint32_t frequency)
{
    release();
    is3D_ = is3D;
    source_ = std::move(source);
    if (!device_ || !source_ || !source_->open())
        return fail();
    const SampleHeader& header = source_->header();
    // The decoder keeps working from this raw pointer, so source_ must outlive it.
    decoder_ = AudioDecoder::create(source_.get(), soundSettings.streamDuration);
    if (!decoder_)
        return fail();
    bits_ = static_cast<int>(header.bitsPerSample);

    if (pooled) {
        dsound::WaveFormat format;
        dsound::BufferCaps caps;
        if (dsound::failed(pooled->getFormat(&format)) || dsound::failed(pooled->getCaps(&caps)))
            return fail();
        // A pooled buffer keeps the format it was made with, so a sample that differs is refused.
        // WrongFormat lets the caller tell this apart from other failures.
        if (format.channels != header.channels || format.samplesPerSec != header.sampleRate
            || format.bitsPerSample != header.bitsPerSample) {
            release();
            return WrongFormat;
        }
        buffer_ = pooled;
        size_ = caps.bufferBytes;
        // A pooled buffer counts as streaming even for a short sample, because its size has
        // nothing to do with the sample's length; service then has to find the end and stop it.
        streaming_ = true;
    } else {
        std::uint32_t size = 0;
        bool streaming = false;
        decoder_->bufferInfo(false, &size, &streaming);
        dsound::WaveFormat format;
        format.channels = static_cast<std::uint16_t>(header.channels);
        format.samplesPerSec = header.sampleRate;
        format.bitsPerSample = static_cast<std::uint16_t>(header.bitsPerSample);
        format.blockAlign = static_cast<std::uint16_t>(header.channels * header.bitsPerSample / 8);
        format.avgBytesPerSec = header.sampleRate * format.blockAlign;
        // Rounds down to whole sample frames: with 16-bit stereo a frame is 4 bytes, and 1003
        // becomes 1000. The test avoids a division by zero for a header that gives no frame size.
        size -= format.blockAlign ? size % format.blockAlign : 0;
        dsound::BufferDesc desc;
        desc.flags = is3D ? 0x300B0u : 0x100A0u;
        // DirectSound accepts notification positions only on a buffer created with this flag.
        if (streaming && soundSettings.useNotify)
            desc.flags |= dsound::DSBCAPS_CTRLPOSITIONNOTIFY;
        desc.bufferBytes = size;
        desc.format = &format;
        if (size == 0 || dsound::failed(device_->createSoundBuffer(desc, &owned_)))
            return fail();
        buffer_ = owned_.get();
        size_ = size;
        streaming_ = streaming;
    }

    // The first fill never loops, as the loop choice is not known until play.
    const int filled = fill(false, 0, size_);
    if (filled == AudioDecoder::Nothing)
        return fail();
    if (filled == AudioDecoder::Ended) {
        // The whole sample is in the buffer: all of it up to the end is left to play, the whole
        // buffer when the sample fills it.
        startCountdown(0);
        // For a sample that exactly fills 1000 bytes, startCountdown gives 0 by its modulo, and
        // the first service call would stop the sound; this puts back 1000.
        bytesLeft_ = static_cast<std::int32_t>(endPosition_);
    } else
        clearCountdown();

    // Marks each quarter of the ring with an event: a size of 1000 gives offsets 0, 250, 500 and
    // 750. The events reset themselves when waited on, so each signal is consumed once.
    if (streaming_) {
        notifyCount_ = 4;
        dsound::PositionNotify positions[4];
        for (int i = 0; i < 4; ++i) {
            notifyOffsets_[i] = static_cast<std::uint32_t>(i) * (size_ / 4);
            events_[i] = win::createEvent(win::FALSE, win::FALSE, nullptr);
            if (!events_[i])
                return fail();
            positions[i] = {notifyOffsets_[i], events_[i]};
        }
        dsound::BufferCaps caps;
        // The flag is read back from the buffer itself, since a pooled one may have been created
        // without it.
        hasNotify_ = soundSettings.useNotify && !dsound::failed(buffer_->getCaps(&caps))
                     && (caps.flags & dsound::DSBCAPS_CTRLPOSITIONNOTIFY);
        if (hasNotify_ && dsound::failed(buffer_->setNotificationPositions(4, positions)))
            return fail();
        // Without device notifications one event is set by hand, so the first service call goes on
        // to check the cursor.
        if (!hasNotify_)
            win::setEvent(events_[0]);
    }

    const std::int32_t decibels = volumeToDecibels(static_cast<std::uint8_t>(std::clamp(volume, 0, 255)));
    if (is3D) {
        if (!buffer_->is3D())
            return fail();
        // Must come before setPosition and setCone, which return NotReady otherwise; fail clears
        // it again.
        ready_ = true;
        if (dsound::failed(buffer_->setVolume(decibels))
            || dsound::failed(buffer_->setFrequency(moveAwayFromCrackle(frequency)))
            || setPosition(position.x, position.y, position.z, false, false, dsound::DS3D_DEFERRED) != Done
            || dsound::failed(buffer_->setConeOrientation(toDevice(coneOrientation), dsound::DS3D_DEFERRED))
            || dsound::failed(buffer_->setVelocity(toDevice(velocity), dsound::DS3D_DEFERRED))
            || setCone(cone.insideAngle, cone.outsideAngle, cone.outsideVolume, cone.minDistance, cone.maxDistance,
                       dsound::DS3D_DEFERRED) != Done
            || (listener_ && dsound::failed(listener_->commitDeferredSettings())))
            return fail();
        // The property set is optional: without it the sound still plays and only setReverbMix
        // fails.
        if (dsound::failed(buffer_->queryPropertySet(&properties_)))
            properties_.reset();
        return Done;
    }
    ready_ = true;
    position2D_ = {position.x / Scale, position.y / Scale, position.z / Scale};
    if (dsound::failed(buffer_->setVolume(decibels)) || dsound::failed(buffer_->setFrequency(frequency)))
        return fail();
    if (listener_)
        listener_->commitDeferredSettings();
    return Done;
}

// Decodes into length bytes from start, which may wrap, so the lock can return two regions. With a
// size of 1000, start 900 and length 300 give 100 bytes at 900 and 200 at 0. Returns the decoder's
// last result, or Nothing when the lock or unlock fails. An end of sample is recorded in
// endPosition_ and the rest is silenced.
int SoundBuffer::fill(bool loop, std::uint32_t start, std::uint32_t length)
{
    void* region[2] = {};
    std::uint32_t regionBytes[2] = {};
    if (dsound::failed(buffer_->lock(start, length, &region[0], &regionBytes[0], &region[1], &regionBytes[1], 0)))
        return AudioDecoder::Nothing;
    int result = AudioDecoder::More;
    bool ended = false;
    for (int r = 0; r < 2 && !ended; ++r) {
        auto* bytes = static_cast<std::uint8_t*>(region[r]);
        std::uint32_t filled = 0;
        int emptyRestarts = 0;
        while (bytes && filled < regionBytes[r]) {
            std::uint32_t produced = 0;
            result = decoder_->decode(bytes + filled, regionBytes[r] - filled, &produced);
            // Limits the count to the space offered, so filled cannot run past the region.
            filled += std::min(produced, regionBytes[r] - filled);
            if (result == AudioDecoder::More)
                continue;
            if (result == AudioDecoder::Ended && loop) {
                // A sample that ends without giving anything cannot loop.
                emptyRestarts = produced == 0 ? emptyRestarts + 1 : 0;
                // One end without data is accepted, since the sample may have finished exactly at
                // the previous call; a second in a row, or a failed reset, gives up.
                if (emptyRestarts < 2 && decoder_->reset() && source_->reset())
                    continue;
                result = AudioDecoder::Nothing;
            }
            // The region still holds old sound from the previous lap, which would be heard again
            // if left.
            silence(bytes + filled, regionBytes[r] - filled);
            if (result == AudioDecoder::Ended) {
                // The second region begins at the start of the buffer. In the example above, an
                // end after 40 bytes of the first region gives 940, and after 50 bytes of the
                // second gives 50.
                const std::uint32_t regionStart = r == 0 ? start : 0;
                endPosition_ = regionStart + filled;
                if (r == 0 && region[1])
                    silence(region[1], regionBytes[1]);
                ended = true;
            }
            break;
        }
    }
    if (dsound::failed(buffer_->unlock(region[0], regionBytes[0], region[1], regionBytes[1])))
        return AudioDecoder::Nothing;
    // The sum is taken in 64 bits so that it cannot overflow before the modulo.
    nextWrite_ = static_cast<std::uint32_t>((static_cast<std::uint64_t>(start) + length) % size_);
    return result;
}

// One pass of streaming: count down a sample that is ending, find out whether a quarter mark was
// passed, then refill what has been played. Buffers that do not stream need none of this.
int SoundBuffer::service()
{
    if (!ready_)
        return NotReady;
    if (!streaming_)
        return Done;
    std::uint32_t play = 0;
    if (dsound::failed(buffer_->getCurrentPosition(&play, nullptr)))
        return Done;
    if (ending_) {
        // Subtracts the distance moved since the last call, across the wrap. A full lap between
        // two calls would look like no movement, so service must run more often than the buffer
        // goes round.
        bytesLeft_ -= static_cast<std::int32_t>((play + size_ - lastPlayCursor_) % size_);
        lastPlayCursor_ = play;
        if (bytesLeft_ < 1) {
            stop();
            return Done;
        }
    }
    // Stands in for the device's notifications by setting the events of the marks the cursor has
    // passed since the last call.
    if (!hasNotify_) {
        const std::uint32_t previous = lastNotifyCursor_;
        for (int i = 0; i < notifyCount_; ++i) {
            const std::uint32_t p = notifyOffsets_[i];
            // The second form handles a wrap: from 900 to 100 in a buffer of 1000, the mark at 0
            // counts as passed and the one at 500 does not.
            const bool passed = previous < play ? p > previous && p <= play : p <= play || p > previous;
            if (passed)
                win::setEvent(events_[i]);
        }
        lastNotifyCursor_ = play;
    }
    bool signalled = false;
    // Stops at the first event found, so any others stay set and are seen by later calls.
    for (int i = 0; i < notifyCount_ && !signalled; ++i)
        signalled = win::waitForSingleObject(events_[i], 0) == win::WAIT_OBJECT_0;
    if (!signalled)
        return Done;
    // The bytes from the write position up to the play cursor are already heard and free to
    // overwrite: with a size of 1000, a write position of 750 and a cursor at 50, that is 300.
    // Less than a quarter is left for a later pass.
    const std::uint32_t played = (play + size_ - nextWrite_) % size_;
    if (played >= size_ / 4) {
        const int result = fill(loop_, nextWrite_, played);
        // Only the first end starts the countdown; later refills must not restart it, or the sound
        // would not stop on time.
        if (!ending_ && (result == AudioDecoder::Ended || result == AudioDecoder::Nothing))
            startCountdown(play);
    }
    return Done;
}

int SoundBuffer::play(bool loop)
{
    if (!ready_)
        return NotReady;
    loop_ = loop;
    paused_ = false;
    // A streaming buffer must loop on the device even when the sound does not, because the ring is
    // played round and round; service ends such a sound.
    dsound::HRESULT hr = buffer_->play(0, 0, loop || streaming_ ? dsound::DSBPLAY_LOOPING : 0);
    if (hr == dsound::DSERR_BUFFERLOST) {
        // Rebuild from the same sample, restarted, with the settings read back.
        int volume = 100;
        // This rate and the volume of 100 are used only if reading the lost buffer's settings
        // fails.
        std::uint32_t frequency = 22050;
        getVolume(&volume);
        getFrequency(&frequency);
        Vector3 position, orientation, velocity;
        SoundCone cone = defaultCone;
        getPosition(&position);
        if (is3D_) {
            getConeOrientation(&orientation);
            getVelocity(&velocity);
            getCone(&cone);
        }
        // An empty owned_ means the buffer came from the pool, so the same one is restored and
        // reused; otherwise create makes a new one.
        dsound::Buffer* pooled = owned_ ? nullptr : buffer_;
        if (pooled)
            pooled->restore();
        // Moved out because the release at the start of create would destroy it.
        std::unique_ptr<SampleSource> source = std::move(source_);
        if (!source || !source->reset() || create(pooled, std::move(source), is3D_, position, orientation, velocity, cone,
                                                  volume, frequency) != Done)
            return Failed;
        hr = buffer_->play(0, 0, loop || streaming_ ? dsound::DSBPLAY_LOOPING : 0);
    }
    if (dsound::failed(hr))
        return Failed;
    // The first fill may have reached the end of a short sample. For a loop the decoder and source
    // go back to the start and the countdown is cancelled, or service would stop the sound after
    // one pass.
    if (loop && ending_) {
        decoder_->reset();
        source_->reset();
        clearCountdown();
    }
    return Done;
}

// Unlike a pause, this rewinds the play cursor to 0 and drops the countdown and the paused mark.
int SoundBuffer::stop()
{
    if (!ready_)
        return NotReady;
    const bool ok = !dsound::failed(buffer_->stop());
    buffer_->setCurrentPosition(0);
    clearCountdown();
    paused_ = false;
    return ok ? Done : Failed;
}

int SoundBuffer::setPaused(bool pause)
{
    if (!ready_)
        return NotReady;
    const int status = getStatus();
    if (pause) {
        if (status == Playing) {
            // Stops the device buffer directly, since stop would lose the position and the
            // countdown needed to resume.
            if (dsound::failed(buffer_->stop()))
                return Failed;
            paused_ = true;
            return Done;
        }
        // Pausing twice is accepted, but pausing a stopped sound fails.
        return status == Paused ? Done : Failed;
    }
    if (status != Paused)
        return Failed;
    // Resuming through play also covers a buffer lost during the pause.
    return play(loop_);
}

int SoundBuffer::getStatus()
{
    if (!ready_)
        return NotReady;
    std::uint32_t status = 0;
    if (dsound::failed(buffer_->getStatus(&status)))
        return Failed;
    if (status & (dsound::DSBSTATUS_PLAYING | dsound::DSBSTATUS_LOOPING))
        return Playing;
    // The device only knows playing or not, so paused_ tells the two silent states apart.
    return paused_ ? Paused : Stopped;
}

int SoundBuffer::setVolume(int percent)
{
    if (!ready_)
        return NotReady;
    // The clamp precedes the narrowing to 8 bits, where 300 would otherwise wrap to 44.
    return dsound::failed(buffer_->setVolume(volumeToDecibels(static_cast<std::uint8_t>(std::clamp(percent, 0, 255)))))
               ? Failed
               : Done;
}

int SoundBuffer::getVolume(int* percent)
{
    if (!ready_)
        return NotReady;
    std::int32_t decibels = 0;
    if (dsound::failed(buffer_->getVolume(&decibels)))
        return Failed;
    *percent = decibelsToVolume(decibels);
    return Done;
}

int SoundBuffer::setFrequency(std::uint32_t rate)
{
    if (!ready_)
        return NotReady;
    return dsound::failed(buffer_->setFrequency(moveAwayFromCrackle(rate))) ? Failed : Done;
}

int SoundBuffer::getFrequency(std::uint32_t* rate)
{
    if (!ready_)
        return NotReady;
    return dsound::failed(buffer_->getFrequency(rate)) ? Failed : Done;
}

// Moves the sound to a point, or by a step when relative is set on a 3D buffer. apply says whether
// the device acts at once or waits for commit. A 2D buffer only remembers the values for
// getPosition.
int SoundBuffer::setPosition(float x, float y, float z, bool relative, bool withVelocity, std::uint32_t apply)
{
    if (!ready_)
        return NotReady;
    const dsound::Vector values{x / Scale, y / Scale, z / Scale};
    if (!is3D_) {
        position2D_ = {values.x, values.y, values.z};
        return Done;
    }
    dsound::Vector old;
    if (dsound::failed(buffer_->getPosition(&old)))
        return Failed;
    const dsound::Vector now = relative ? dsound::Vector{old.x + values.x, old.y + values.y, old.z + values.z} : values;
    // An unchanged position is not sent to the device again.
    if (!(now == old) && dsound::failed(buffer_->setPosition(now, apply)))
        return Failed;
    // The velocity is the distance moved by this call, in device units: from 8 to 10 gives 2, and
    // a sound that stays put gets 0.
    if (withVelocity && dsound::failed(buffer_->setVelocity({now.x - old.x, now.y - old.y, now.z - old.z}, apply)))
        return Failed;
    return Done;
}

int SoundBuffer::getPosition(Vector3* out)
{
    if (!ready_)
        return NotReady;
    if (!is3D_) {
        *out = {position2D_.x * Scale, position2D_.y * Scale, position2D_.z * Scale};
        return Done;
    }
    dsound::Vector v;
    if (dsound::failed(buffer_->getPosition(&v)))
        return Failed;
    *out = fromDevice(v);
    return Done;
}

int SoundBuffer::setConeOrientation(const Vector3& v, std::uint32_t apply)
{
    if (!ready_)
        return NotReady;
    if (!is3D_)
        return Not3D;
    return dsound::failed(buffer_->setConeOrientation(toDevice(v), apply)) ? Failed : Done;
}

int SoundBuffer::getConeOrientation(Vector3* out)
{
    if (!ready_)
        return NotReady;
    if (!is3D_)
        return Not3D;
    dsound::Vector v;
    if (dsound::failed(buffer_->getConeOrientation(&v)))
        return Failed;
    *out = fromDevice(v);
    return Done;
}

int SoundBuffer::setVelocity(const Vector3& v, std::uint32_t apply)
{
    if (!ready_)
        return NotReady;
    if (!is3D_)
        return Not3D;
    return dsound::failed(buffer_->setVelocity(toDevice(v), apply)) ? Failed : Done;
}

int SoundBuffer::getVelocity(Vector3* out)
{
    if (!ready_)
        return NotReady;
    if (!is3D_)
        return Not3D;
    dsound::Vector v;
    if (dsound::failed(buffer_->getVelocity(&v)))
        return Failed;
    *out = fromDevice(v);
    return Done;
}

// The distances go to the device without division by Scale, so they are in device units: 25
// corresponds to 1600 world units. The calls run in order and stop at the first failure, leaving
// the earlier ones in place.
int SoundBuffer::setCone(std::uint32_t inside, std::uint32_t outside, std::uint8_t outsideVolume, float minDistance,
                         float maxDistance, std::uint32_t apply)
{
    if (!ready_)
        return NotReady;
    if (!is3D_)
        return Not3D;
    if (dsound::failed(buffer_->setConeAngles(inside, outside, apply))
        || dsound::failed(buffer_->setMinDistance(minDistance, apply))
        || dsound::failed(buffer_->setMaxDistance(maxDistance, apply))
        || dsound::failed(buffer_->setConeOutsideVolume(volumeToDecibels(outsideVolume), apply)))
        return Failed;
    return Done;
}

// On failure, out may already be partly overwritten.
int SoundBuffer::getCone(SoundCone* out)
{
    if (!ready_)
        return NotReady;
    if (!is3D_)
        return Not3D;
    std::int32_t outsideVolume = 0;
    if (dsound::failed(buffer_->getConeAngles(&out->insideAngle, &out->outsideAngle))
        || dsound::failed(buffer_->getMinDistance(&out->minDistance))
        || dsound::failed(buffer_->getMaxDistance(&out->maxDistance))
        || dsound::failed(buffer_->getConeOutsideVolume(&outsideVolume)))
        return Failed;
    out->outsideVolume = static_cast<std::uint8_t>(decibelsToVolume(outsideVolume));
    return Done;
}

int SoundBuffer::setReverbMix(float mix)
{
    if (!properties_)
        return Failed;
    // A mix outside 0 to 1 is sent as -1 and not clamped, so 1.5 does not become 1.
    if (mix < 0.0f || mix > 1.0f)
        mix = -1.0f;
    return dsound::failed(properties_->set(dsound::PropertySetId::BufferReverb, dsound::BUFFER_REVERB_MIX, &mix, sizeof mix))
               ? Failed
               : Done;
}

// Applies the settings that were made with a deferred apply value. It goes through the listener,
// so one call covers the deferred settings of other buffers as well.
int SoundBuffer::commit()
{
    if (!listener_)
        return Failed;
    return dsound::failed(listener_->commitDeferredSettings()) ? Failed : Done;
}

// The pointer stays under the control of this object or the pool, and is null after release.
// ownsBuffer may be null.
dsound::Buffer* SoundBuffer::getBuffer(bool* ownsBuffer) const
{
    if (ownsBuffer)
        *ownsBuffer = owned_ != nullptr;
    return buffer_;
}

int SoundBuffer::setPlayPosition(std::uint32_t offset)
{
    if (!ready_)
        return NotReady;
    // Rounds down to an even offset and adds 2: both 100 and 101 give 102.
    return dsound::failed(buffer_->setCurrentPosition((offset & ~1u) + 2)) ? Failed : Done;
}

int SoundBuffer::seek(std::uint32_t offset)
{
    if (!ready_)
        return NotReady;
    std::uint32_t play = 0;
    if (dsound::failed(buffer_->getCurrentPosition(&play, nullptr)))
        return Failed;
    // Moves on from the current cursor with the same rounding: a cursor at 500 and an offset of
    // 101 give 602.
    return dsound::failed(buffer_->setCurrentPosition(((play + offset) & ~1u) + 2)) ? Failed : Done;
}
