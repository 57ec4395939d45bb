#pragma once
// A buffer of a sound device. The primary buffer carries the device's format and master volume
// and gives the listener. A secondary buffer plays its ring of bytes from its play cursor, which
// advances in real time at the buffer's frequency: once to the end, or round and round while
// looping. Stop keeps the cursor; a one-shot that played to its end starts again from the
// beginning. 3D buffers (DSBCAPS_CTRL3D, mono only) carry position, velocity, cone and distances;
// 2D buffers play unpositioned. Volumes are in hundredths of a decibel.

#include "platform/sound/DirectSoundTypes.h"

#include <deque>
#include <memory>
#include <vector>

namespace dsound {

class SoundDevice;
class Listener;
class PropertySet;

class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    HRESULT getCaps(BufferCaps* caps) const;
    HRESULT getFormat(WaveFormat* format) const;
    // Primary buffer only.
    HRESULT setFormat(const WaveFormat& format);
    HRESULT queryListener(Listener** out);

    // Up to two regions when the range wraps; the bytes reach the ring on unlock.
    HRESULT lock(std::uint32_t offset, std::uint32_t bytes, void** first, std::uint32_t* firstBytes, void** second,
                 std::uint32_t* secondBytes, std::uint32_t flags);
    HRESULT unlock(void* first, std::uint32_t firstBytes, void* second, std::uint32_t secondBytes);
    HRESULT play(std::uint32_t reserved, std::uint32_t priority, std::uint32_t flags);
    HRESULT stop();
    HRESULT getStatus(std::uint32_t* status);
    HRESULT getCurrentPosition(std::uint32_t* play, std::uint32_t* write);
    HRESULT setCurrentPosition(std::uint32_t position);
    HRESULT setVolume(std::int32_t volume);
    HRESULT getVolume(std::int32_t* volume) const;
    // 0 restores the format's rate.
    HRESULT setFrequency(std::uint32_t frequency);
    HRESULT getFrequency(std::uint32_t* frequency) const;
    HRESULT restore() { return DS_OK; }

    // 3D buffers only; else DSERR_UNSUPPORTED.
    HRESULT setPosition(Vector position, std::uint32_t apply);
    HRESULT getPosition(Vector* out) const;
    HRESULT setVelocity(Vector velocity, std::uint32_t apply);
    HRESULT getVelocity(Vector* out) const;
    HRESULT setConeOrientation(Vector orientation, std::uint32_t apply);
    HRESULT getConeOrientation(Vector* out) const;
    HRESULT setConeAngles(std::uint32_t inside, std::uint32_t outside, std::uint32_t apply);
    HRESULT getConeAngles(std::uint32_t* inside, std::uint32_t* outside) const;
    HRESULT setConeOutsideVolume(std::int32_t volume, std::uint32_t apply);
    HRESULT getConeOutsideVolume(std::int32_t* volume) const;
    HRESULT setMinDistance(float distance, std::uint32_t apply);
    HRESULT getMinDistance(float* distance) const;
    HRESULT setMaxDistance(float distance, std::uint32_t apply);
    HRESULT getMaxDistance(float* distance) const;
    HRESULT queryPropertySet(std::unique_ptr<PropertySet>* out);

    // Buffers made with DSBCAPS_CTRLPOSITIONNOTIFY, while stopped: each event is set when the play
    // cursor passes its offset.
    HRESULT setNotificationPositions(std::uint32_t count, const PositionNotify* positions);

    bool is3D() const { return (flags_ & DSBCAPS_CTRL3D) != 0; }
    bool isPrimary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }

private:
    friend class SoundDevice;
    friend class Listener;
    friend class PropertySet;

    struct Spatial {
        Vector position;
        Vector velocity;
        Vector orientation{0.0f, 0.0f, 1.0f};
        std::uint32_t insideAngle = 360;
        std::uint32_t outsideAngle = 360;
        std::int32_t outsideVolume = 0;
        float minDistance = 1.0f;
        float maxDistance = 1000000000.0f;
    };

    Buffer(SoundDevice* device, const BufferDesc& desc);
    bool createSource();

    // With the device's lock held.
    void pumpLocked();
    std::uint32_t cursorLocked();
    void flushQueueLocked();
    void startLocked();
    void feedLocked();
    void notifyLocked(std::uint32_t cursor);
    void applySpatialLocked();
    void applyGainLocked();
    int alFormat() const;

    SoundDevice* device_;
    std::uint32_t flags_;
    WaveFormat format_;
    std::vector<std::uint8_t> ring_;
    std::vector<std::uint8_t> lockScratch_;
    std::uint32_t lockOffset_ = 0;
    bool locked_ = false;

    std::uint32_t source_ = 0;
    std::vector<std::uint32_t> freeAl_;
    std::deque<std::pair<std::uint32_t, std::uint32_t>> queued_;  // AL buffer and its bytes, in play order
    std::uint32_t queueStart_ = 0;  // ring offset of the first queued byte
    std::uint32_t feed_ = 0;        // ring offset of the next byte to queue
    std::uint32_t cursor_ = 0;      // while not playing
    bool playing_ = false;
    bool looping_ = false;
    bool endQueued_ = false;        // a one-shot has queued its last byte

    std::int32_t volume_ = 0;
    std::uint32_t frequency_ = 0;
    Spatial spatial_;
    Spatial pending_;
    bool dirty_ = false;
    float reverbMix_ = -1.0f;
    std::uint32_t sendFilter_ = 0;

    std::vector<PositionNotify> notify_;
    std::uint32_t lastNotifyCursor_ = 0;
};

} // namespace dsound
