#pragma once
// The sound device the game opens once: its buffers (the primary buffer and secondary 2D and 3D
// buffers), its 3D listener and its reverb. Built on OpenAL Soft: each secondary buffer keeps its
// bytes in a ring that the device feeds to an OpenAL source through a short queue. A device opened
// on the default output pumps the queues from a thread of its own; a loopback device renders on
// demand (render) and pumps as it renders, so time passes only as samples are rendered.

#include "platform/sound/DirectSoundTypes.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dsound {

class Buffer;
class Listener;
namespace detail {
class Efx;
struct AlDevice;
}

class SoundDevice {
public:
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // The default output device (chosen by OpenAL Soft; ALSOFT_DRIVERS=null for none).
    static HRESULT create(std::unique_ptr<SoundDevice>* out);
    // A device that renders stereo float samples at rate only when render is called.
    static HRESULT createLoopback(std::unique_ptr<SoundDevice>* out, int rate);

    HRESULT setCooperativeLevel(win::HWND window, std::uint32_t level);
    // A primary buffer (DSBCAPS_PRIMARYBUFFER) or a secondary buffer of the description.
    HRESULT createSoundBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>* out);
    HRESULT setSpeakerConfig(std::uint32_t config);
    HRESULT getSpeakerConfig(std::uint32_t* config);

    // Loopback only: renders frames of interleaved stereo float samples into out.
    bool render(float* out, int frames);
    bool isLoopback() const { return loopback_; }
    bool hasReverb() const;
    // While held the reverb is silent: the echo of the sounds stopped for a pause does not ring on.
    void holdReverb(bool held);
    // Milliseconds of sound the device has played since it opened (rendered, for a loopback
    // device); 0 when the device cannot tell.
    std::int64_t heardMilliseconds() const;
    Listener* listener() { return listener_.get(); }

private:
    friend class Buffer;
    friend class Listener;
    friend class PropertySet;

    SoundDevice();
    HRESULT open(bool loopback, int rate);
    void pumpAll();
    void runPump();
    void attach(Buffer* buffer);
    void detach(Buffer* buffer);

    std::unique_ptr<detail::AlDevice> al_;
    std::unique_ptr<detail::Efx> efx_;
    std::unique_ptr<Listener> listener_;
    std::vector<Buffer*> buffers_;
    std::recursive_mutex mutex_;
    std::thread pump_;
    std::atomic<bool> stopping_{false};
    bool loopback_ = false;
    std::uint32_t speakerConfig_ = DSSPEAKER_STEREO;
    std::uint32_t cooperativeLevel_ = 0;
};

} // namespace dsound
