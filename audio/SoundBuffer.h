#pragma once
// One sample playing through one device buffer: the whole sample in a static buffer, or streamed
// through a ring refilled a quarter at a time while it plays. 2D or 3D; its own device buffer or
// one of the sound manager's pooled ones. Positions are world units in device axis order (world x,
// z, y); the device gets them divided by 64. Results: 0 done, 1 a device call failed, 2 not ready,
// 3 needs a 3D buffer, 4 (create) a pooled buffer of another format. Status: 5 playing, 6 stopped,
// 7 paused.

#include "core/Vector3.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>

class AudioDecoder;
class SampleSource;
namespace dsound {
class Buffer;
class Listener;
class PropertySet;
class SoundDevice;
}

struct SoundCone {
    std::uint32_t insideAngle = 360;   // degrees
    std::uint32_t outsideAngle = 360;  // degrees
    std::uint8_t outsideVolume = 100;  // percent
    float minDistance = 1.0f;          // device units
    float maxDistance = 25.0f;         // device units
};
extern const SoundCone defaultCone;

class SoundBuffer {
public:
    enum Result : int { Done = 0, Failed = 1, NotReady = 2, Not3D = 3, WrongFormat = 4 };
    enum Status : int { Playing = 5, Stopped = 6, Paused = 7 };

    SoundBuffer(dsound::SoundDevice* device, dsound::Listener* listener);
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    int create(dsound::Buffer* pooled, std::unique_ptr<SampleSource> source, bool is3D, const Vector3& position,
               const Vector3& coneOrientation, const Vector3& velocity, const SoundCone& cone, int volume,
               std::uint32_t frequency);
    void release();
    int play(bool loop);
    bool isLooping() const { return loop_; }
    int stop();
    // Pausing a paused buffer leaves it paused; unpausing resumes a paused buffer. 1 when there
    // is nothing to pause or resume.
    int setPaused(bool pause);
    int getStatus();
    // The per-frame streaming work: refills and the end countdown.
    int service();

    int setVolume(int percent);
    int getVolume(int* percent);
    int setFrequency(std::uint32_t rate);
    int getFrequency(std::uint32_t* rate);
    int setPosition(float x, float y, float z, bool relative, bool withVelocity, std::uint32_t apply);
    int getPosition(Vector3* out);
    int setConeOrientation(const Vector3& v, std::uint32_t apply);
    int getConeOrientation(Vector3* out);
    int setVelocity(const Vector3& v, std::uint32_t apply);
    int getVelocity(Vector3* out);
    int setCone(std::uint32_t inside, std::uint32_t outside, std::uint8_t outsideVolume, float minDistance,
                float maxDistance, std::uint32_t apply);
    int getCone(SoundCone* out);
    // Below 0 or above 1 lets the reverb follow distance.
    int setReverbMix(float mix);
    int commit();
    bool is3D() const { return is3D_; }
    bool isStreaming() const { return streaming_; }
    bool isReady() const { return ready_; }
    // The device buffer; ownsBuffer tells whether this sound owns it.
    dsound::Buffer* getBuffer(bool* ownsBuffer) const;
    int setPlayPosition(std::uint32_t offset);
    int seek(std::uint32_t offset);
    SampleSource* source() const { return source_.get(); }

private:
    // Fills length bytes from start; the last decoder result (0 failed, 1 ended, 2 more).
    int fill(bool loop, std::uint32_t start, std::uint32_t length);
    int fail();
    std::uint32_t moveAwayFromCrackle(std::uint32_t rate) const;
    void silence(void* bytes, std::uint32_t count) const;
    void startCountdown(std::uint32_t playCursor);
    void clearCountdown();

    std::uint32_t lastNotifyCursor_ = 0;
    dsound::SoundDevice* device_;
    dsound::Listener* listener_;
    dsound::Buffer* buffer_ = nullptr;
    std::unique_ptr<dsound::Buffer> owned_;
    std::unique_ptr<dsound::PropertySet> properties_;
    Vector3 position2D_;
    std::unique_ptr<SampleSource> source_;
    std::unique_ptr<AudioDecoder> decoder_;
    std::uint32_t size_ = 0;
    std::uint32_t notifyOffsets_[4] = {};
    win::HANDLE events_[4] = {};
    int notifyCount_ = 0;
    bool hasNotify_ = false;
    std::uint32_t nextWrite_ = 0;
    std::uint32_t lastPlayCursor_ = 0;
    std::int64_t endPosition_ = -1;
    std::int32_t bytesLeft_ = 0;
    bool is3D_ = false;
    bool streaming_ = false;
    bool ready_ = false;
    bool loop_ = false;
    bool paused_ = false;
    bool ending_ = false;
    int bits_ = 16;
};
