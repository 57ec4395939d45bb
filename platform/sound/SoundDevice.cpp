/*
 * Opens the OpenAL device, creates buffers and keeps their queues fed by pumping each attached
 * buffer, either from a thread about every 5 milliseconds or between the steps of render on a
 * loopback device. buffers_ holds plain pointers: the caller owns the buffers, and the device only
 * tracks them. The mutex guards that list and keeps the pump apart from other callers. OpenAL
 * calls work on the current context, so it is made current under the lock first.
 */
#include "platform/sound/SoundDevice.h"

#include "platform/sound/Buffer.h"
#include "platform/sound/Listener.h"
#include "platform/sound/detail/AlDevice.h"
#include "platform/sound/detail/Efx.h"

#include <algorithm>
#include <chrono>

namespace dsound {

namespace {

constexpr int RenderStep = 64;  // frames rendered between pumps of a loopback device

} // namespace

SoundDevice::SoundDevice() : al_(std::make_unique<detail::AlDevice>()), efx_(std::make_unique<detail::Efx>()) {}

SoundDevice::~SoundDevice()
{
    stopping_ = true;
    // Joined before the lock is taken: the pump thread needs the same mutex for its round, so
    // waiting for it with the lock held could hang. A loopback device has no thread to join.
    if (pump_.joinable())
        pump_.join();
    std::lock_guard lock(mutex_);
    al_->makeCurrent();
    // Buffers may outlive the device; the null pointer tells them it is gone.
    for (Buffer* buffer : buffers_)
        buffer->device_ = nullptr;
    buffers_.clear();
    efx_->release();
    al_->close();
}

HRESULT SoundDevice::create(std::unique_ptr<SoundDevice>* out)
{
    std::unique_ptr<SoundDevice> device(new SoundDevice);
    const HRESULT result = device->open(false, 0);
    if (failed(result))
        return result;
    *out = std::move(device);
    return DS_OK;
}

HRESULT SoundDevice::createLoopback(std::unique_ptr<SoundDevice>* out, int rate)
{
    std::unique_ptr<SoundDevice> device(new SoundDevice);
    const HRESULT result = device->open(true, rate);
    if (failed(result))
        return result;
    *out = std::move(device);
    return DS_OK;
}

HRESULT SoundDevice::open(bool loopback, int rate)
{
    loopback_ = loopback;
    if (!(loopback ? al_->openLoopback(rate) : al_->openDefault()))
        return DSERR_NODRIVER;
    // Beyond the reference distance the gain falls inversely: with a reference of 1 and a rolloff
    // of 1, distance 4 gives 1 / (1 + 3) = 0.25.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    efx_->init(al_->device);
    listener_ = std::make_unique<Listener>(this);
    listener_->applyLocked();
    // Started last, because the thread begins pumping at once and must find the device set up.
    if (!loopback)
        pump_ = std::thread([this] { runPump(); });
    return DS_OK;
}

HRESULT SoundDevice::setCooperativeLevel(win::HWND, std::uint32_t level)
{
    if (level < DSSCL_NORMAL || level > 4)
        return DSERR_INVALIDPARAM;
    cooperativeLevel_ = level;
    return DS_OK;
}

HRESULT SoundDevice::createSoundBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>* out)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    const bool primary = (desc.flags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (!primary) {
        const WaveFormat* f = desc.format;
        // The ring must hold whole frames: for 16-bit stereo blockAlign is 4, so 4098 bytes are
        // refused.
        if (!f || f->formatTag != WAVE_FORMAT_PCM || (f->channels != 1 && f->channels != 2)
            || (f->bitsPerSample != 8 && f->bitsPerSample != 16) || f->samplesPerSec < 100 || f->samplesPerSec > 200000
            || desc.bufferBytes < 4 || desc.bufferBytes > 0x0FFFFFFF
            || f->blockAlign != f->channels * f->bitsPerSample / 8 || desc.bufferBytes % f->blockAlign != 0)
            return DSERR_INVALIDPARAM;
        if ((desc.flags & DSBCAPS_CTRL3D) && f->channels != 1)
            return DSERR_INVALIDPARAM;
    }
    std::lock_guard lock(mutex_);
    al_->makeCurrent();
    std::unique_ptr<Buffer> buffer(new Buffer(this, desc));
    // A buffer that gets no source is destroyed before attach, so the pump never meets it. A
    // primary buffer needs none.
    if (!primary && !buffer->createSource())
        return DSERR_GENERIC;
    attach(buffer.get());
    *out = std::move(buffer);
    return DS_OK;
}

HRESULT SoundDevice::setSpeakerConfig(std::uint32_t config)
{
    speakerConfig_ = config;
    return DS_OK;
}

HRESULT SoundDevice::getSpeakerConfig(std::uint32_t* config)
{
    if (!config)
        return DSERR_INVALIDPARAM;
    *config = speakerConfig_;
    return DS_OK;
}

bool SoundDevice::hasReverb() const
{
    return efx_->available();
}

void SoundDevice::holdReverb(bool held)
{
    std::lock_guard lock(mutex_);
    if (!efx_->available())
        return;
    al_->makeCurrent();
    efx_->holdOutput(held);
}

bool SoundDevice::render(float* out, int frames)
{
    if (!loopback_ || !al_->renderSamples || frames < 0)
        return false;
    std::lock_guard lock(mutex_);
    al_->makeCurrent();
    // Short steps let the queues be refilled as time passes: 150 frames go as 64, 64 and 22. out
    // moves on by two floats a frame, one for each channel.
    for (int done = 0; done < frames;) {
        pumpAll();
        const int n = std::min(RenderStep, frames - done);
        al_->renderSamples(al_->device, out + 2 * done, n);
        done += n;
    }
    pumpAll();
    return true;
}

std::int64_t SoundDevice::heardMilliseconds() const
{
    if (!al_->device || !alcIsExtensionPresent(al_->device, "ALC_SOFT_device_clock"))
        return 0;
    static const auto getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(nullptr, "alcGetInteger64vSOFT"));
    if (!getInteger64)
        return 0;
    ALCint64SOFT nanoseconds = 0;
    getInteger64(al_->device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return nanoseconds / 1000000;
}

void SoundDevice::pumpAll()
{
    for (Buffer* buffer : buffers_)
        buffer->pumpLocked();
}

void SoundDevice::runPump()
{
    while (!stopping_) {
        {
            std::lock_guard lock(mutex_);
            al_->makeCurrent();
            pumpAll();
        }
        // Sleeps after the inner scope has released the lock, so other threads can get in between
        // rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void SoundDevice::attach(Buffer* buffer)
{
    buffers_.push_back(buffer);
}

void SoundDevice::detach(Buffer* buffer)
{
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

} // namespace dsound
