/*
 * Plays a movie file on a thread of its own, which decodes both streams, scales the pictures and
 * feeds the sound into a looping buffer. renderFile opens the file into a Decoder,
 * setWindowPosition fixes the output size, and run starts decodeLoop; stop ends and joins it. The
 * thread hands pictures and end events over under mutex_, where latestFrame and getEvent fetch
 * them, and posts window messages to announce them. Pictures are paced by their timestamps against
 * a steady clock, sound by the free room in the ring.
 */
#include "platform/movie/MovieGraph.h"

#include "platform/sound/Buffer.h"
#include "platform/sound/SoundDevice.h"
#include "platform/win/MessageQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>

namespace movie {

namespace {

constexpr int SoundRate = 22050;
constexpr std::uint32_t SoundBytes = SoundRate * 4;  // one second of 16-bit stereo

using Clock = std::chrono::steady_clock;

} // namespace

std::string errorText(HRESULT result)
{
    switch (result) {
    case S_OK:
        return "No error.";
    case VFW_E_NOT_FOUND:
        return "The file could not be found or opened.";
    case VFW_E_UNSUPPORTED_STREAM:
        return "The file holds no video that can be played.";
    case VFW_E_INVALID_FILE_FORMAT:
        return "The file is there but is not a movie that can be read: it is damaged.";
    case E_ABORT:
        return "Operation aborted.";
    default:
        return "Unspecified error.";
    }
}

// Owns the FFmpeg objects of one open file. The free functions accept null members, so a Decoder
// abandoned halfway through renderFile cleans up what it has.
struct MovieGraph::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1;
    int audioIndex = -1;
    SwsContext* scale = nullptr;
    SwrContext* resample = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();

    ~Decoder()
    {
        sws_freeContext(scale);
        swr_free(&resample);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }
};

MovieGraph::MovieGraph(dsound::SoundDevice* sound) : sound_(sound) {}

MovieGraph::~MovieGraph()
{
    stop();
}

// Builds the new decoder aside and installs it only when complete, so after a failure the earlier
// one stays in place. A file needs a playable video stream; the sound is optional.
HRESULT MovieGraph::renderFile(const std::string& path)
{
    // The decoding thread works on *decoder_ by reference, so it must have ended before the
    // decoder is replaced.
    stop();
    auto d = std::make_unique<Decoder>();
    // A file that opens but whose header cannot be made out is not a missing one.
    if (const int opened = avformat_open_input(&d->format, path.c_str(), nullptr, nullptr); opened < 0)
        return opened == AVERROR_INVALIDDATA ? VFW_E_INVALID_FILE_FORMAT : VFW_E_NOT_FOUND;
    if (avformat_find_stream_info(d->format, nullptr) < 0)
        return VFW_E_UNSUPPORTED_STREAM;
    const AVCodec* videoCodec = nullptr;
    d->videoIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
    if (d->videoIndex < 0 || !videoCodec)
        return VFW_E_UNSUPPORTED_STREAM;
    d->video = avcodec_alloc_context3(videoCodec);
    if (avcodec_parameters_to_context(d->video, d->format->streams[d->videoIndex]->codecpar) < 0
        || avcodec_open2(d->video, videoCodec, nullptr) < 0)
        return VFW_E_UNSUPPORTED_STREAM;
    const AVCodec* audioCodec = nullptr;
    d->audioIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, &audioCodec, 0);
    if (d->audioIndex >= 0 && audioCodec) {
        d->audio = avcodec_alloc_context3(audioCodec);
        if (avcodec_parameters_to_context(d->audio, d->format->streams[d->audioIndex]->codecpar) < 0
            || avcodec_open2(d->audio, audioCodec, nullptr) < 0) {
            // Sound that cannot be opened is no failure: the null context and the index of -1 make
            // decodeLoop skip its packets and play the picture alone.
            avcodec_free_context(&d->audio);
            d->audioIndex = -1;
        }
    } else {
        d->audioIndex = -1;
    }
    decoder_ = std::move(d);
    return S_OK;
}

HRESULT MovieGraph::setNotifyWindow(win::HWND window, win::UINT message, win::LPARAM parameter)
{
    window_ = window;
    notifyMessage_ = message;
    notifyParameter_ = parameter;
    return S_OK;
}

HRESULT MovieGraph::setWindowPosition(int left, int top, int width, int height)
{
    // The size is frozen until stop has joined the thread, because decodeLoop sizes its picture
    // buffer once and scales to width_ and height_ without the lock. Since a finished thread stays
    // joinable, that holds after the end of the movie too.
    if (width < 2 || height < 2 || thread_.joinable())
        return E_FAIL;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    return S_OK;
}

HRESULT MovieGraph::setVisible(bool visible)
{
    visible_ = visible;
    return S_OK;
}

double MovieGraph::durationSeconds() const
{
    return decoder_ && decoder_->format->duration > 0 ? decoder_->format->duration / double(AV_TIME_BASE) : 0.0;
}

void MovieGraph::bandPosition(int* left, int* top) const
{
    *left = left_;
    *top = top_;
}

HRESULT MovieGraph::run()
{
    if (!decoder_)
        return E_FAIL;
    if (thread_.joinable())
        return S_OK;
    stopping_ = false;
    thread_ = std::thread([this] { decodeLoop(); });
    return S_OK;
}

// Waits for the thread, which checks stopping_ in its loops and paces itself in sleeps of at most
// 5 ms. The destructor needs this call, since destroying a joinable std::thread would end the
// process.
HRESULT MovieGraph::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    return S_OK;
}

HRESULT MovieGraph::getEvent(long* code, long* parameter1, long* parameter2)
{
    std::lock_guard lock(mutex_);
    if (events_.empty())
        return E_ABORT;
    *code = events_.front();
    events_.pop_front();
    if (parameter1)
        *parameter1 = 0;
    if (parameter2)
        *parameter2 = 0;
    return S_OK;
}

// Each output is optional; passing null for pixels avoids the copy. The number rises by one per
// picture, so a caller can tell from it whether a new one has come.
std::uint64_t MovieGraph::latestFrame(std::vector<std::uint32_t>* pixels, int* width, int* height) const
{
    std::lock_guard lock(mutex_);
    if (pixels)
        *pixels = frame_;
    if (width)
        *width = width_;
    if (height)
        *height = height_;
    return frameNumber_;
}

void MovieGraph::pushEvent(long code)
{
    {
        std::lock_guard lock(mutex_);
        events_.push_back(code);
    }
    // Posted after the event is queued, so the receiver finds it in getEvent, and after the lock
    // is released.
    if (window_)
        win::postMessage(window_, notifyMessage_, 0, notifyParameter_);
}

void MovieGraph::decodeLoop()
{
    Decoder& d = *decoder_;
    const Clock::time_point start = Clock::now();
    const auto waitUntil = [this](Clock::time_point when) {
        while (!stopping_ && Clock::now() < when)
            std::this_thread::sleep_for(std::min<Clock::duration>(when - Clock::now(), std::chrono::milliseconds(5)));
    };

    // The sound: a one-second ring on the sound device, started once half of it is written.
    std::unique_ptr<dsound::Buffer> ring;
    std::uint32_t writeAt = 0;
    std::uint64_t written = 0;
    bool soundStarted = false;
    if (sound_ && d.audio) {
        const dsound::WaveFormat format{dsound::WAVE_FORMAT_PCM, 2, SoundRate, SoundRate * 4, 4, 16, 0};
        dsound::BufferDesc desc;
        desc.flags = dsound::DSBCAPS_CTRLVOLUME | dsound::DSBCAPS_GETCURRENTPOSITION2;
        desc.bufferBytes = SoundBytes;
        desc.format = &format;
        if (!dsound::failed(sound_->createSoundBuffer(desc, &ring))) {
            AVChannelLayout stereo;
            av_channel_layout_default(&stereo, 2);
            // The ring is dropped if the resampler fails, so a ring that exists means that
            // d.resample is ready to use.
            if (swr_alloc_set_opts2(&d.resample, &stereo, AV_SAMPLE_FMT_S16, SoundRate, &d.audio->ch_layout,
                                    d.audio->sample_fmt, d.audio->sample_rate, 0, nullptr) < 0
                || swr_init(d.resample) < 0)
                ring.reset();
        }
    }
    const auto writeSound = [&](const std::uint8_t* bytes, std::uint32_t count) {
        count &= ~3u;  // whole stereo frames only
        while (count > 0 && !stopping_) {
            std::uint32_t room = SoundBytes - writeAt;
            if (soundStarted) {
                std::uint32_t play = 0;
                ring->getCurrentPosition(&play, nullptr);
                // Free bytes from the write position up to the play position, around the end of
                // the ring: play 1000 and writeAt 87000 give 2200, less 4 below. One stereo frame
                // stays free so that writing cannot bring writeAt level with the play position,
                // which would read as no room.
                room = (play + SoundBytes - writeAt) % SoundBytes;
                room = room > 4 ? room - 4 : 0;
            }
            const std::uint32_t n = std::min(count, room) & ~3u;
            if (n == 0) {
                if (!soundStarted) {
                    ring->play(0, 0, dsound::DSBPLAY_LOOPING);
                    soundStarted = true;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                continue;
            }
            void* a = nullptr;
            void* b = nullptr;
            std::uint32_t na = 0, nb = 0;
            // A range that runs past the end of the ring comes back in two parts, the second from
            // its start. If the lock fails, the rest of this sound is dropped and the picture goes
            // on.
            if (dsound::failed(ring->lock(writeAt, n, &a, &na, &b, &nb, 0)))
                return;
            std::memcpy(a, bytes, na);
            if (b)
                std::memcpy(b, bytes + na, nb);
            ring->unlock(a, na, b, nb);
            writeAt = (writeAt + n) % SoundBytes;
            written += n;
            bytes += n;
            count -= n;
            if (!soundStarted && written >= SoundBytes / 2) {
                ring->play(0, 0, dsound::DSBPLAY_LOOPING);
                soundStarted = true;
            }
        }
    };

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    const AVRational videoBase = d.format->streams[d.videoIndex]->time_base;
    bool failed = false;
    const auto receive = [&](AVCodecContext* codec, bool video) {
        while (!stopping_) {
            const int result = avcodec_receive_frame(codec, d.frame);
            // The codec wants more input, or is drained after the final flush. Reading until then
            // keeps its output empty, so that the next packet is accepted.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            if (result < 0) {
                failed = true;
                return;
            }
            if (video) {
                d.scale = sws_getCachedContext(d.scale, d.frame->width, d.frame->height,
                                               static_cast<AVPixelFormat>(d.frame->format), width_, height_,
                                               AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (!d.scale) {
                    failed = true;
                    return;
                }
                std::uint8_t* target[1] = {reinterpret_cast<std::uint8_t*>(pixels.data())};
                const int stride[1] = {width_ * 4};
                sws_scale(d.scale, d.frame->data, d.frame->linesize, 0, d.frame->height, target, stride);
                // A picture without a timestamp counts as due at the start and is shown at once.
                // With a time base of 1/25, timestamp 50 is due 2 seconds after start.
                const std::int64_t pts = d.frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : d.frame->best_effort_timestamp;
                waitUntil(start + std::chrono::microseconds(av_rescale_q(pts, videoBase, AVRational{1, 1000000})));
                {
                    std::lock_guard lock(mutex_);
                    frame_ = pixels;
                    ++frameNumber_;
                }
                if (window_ && frameMessage_)
                    win::postMessage(window_, frameMessage_, 0, 0);
            } else if (ring) {
                std::vector<std::uint8_t> out(static_cast<std::size_t>(swr_get_out_samples(d.resample, d.frame->nb_samples)) * 4 + 64);
                std::uint8_t* target[1] = {out.data()};
                const int n = swr_convert(d.resample, target, static_cast<int>(out.size() / 4),
                                          const_cast<const std::uint8_t**>(d.frame->extended_data), d.frame->nb_samples);
                if (n > 0)
                    writeSound(out.data(), static_cast<std::uint32_t>(n) * 4);
            }
            av_frame_unref(d.frame);
        }
    };

    while (!stopping_ && !failed) {
        const int result = av_read_frame(d.format, d.packet);
        if (result == AVERROR_EOF)
            break;
        if (result < 0) {
            failed = true;
            break;
        }
        AVCodecContext* codec = d.packet->stream_index == d.videoIndex   ? d.video
                                : d.packet->stream_index == d.audioIndex ? d.audio
                                                                        : nullptr;
        if (codec) {
            if (avcodec_send_packet(codec, d.packet) < 0)
                failed = true;
            else
                receive(codec, codec == d.video);
        }
        av_packet_unref(d.packet);
    }
    if (!stopping_ && !failed) {
        // A null packet starts the flush: the codec gives out the pictures it still held back for
        // reordering, which would otherwise be missing from the end.
        avcodec_send_packet(d.video, nullptr);
        receive(d.video, true);
        if (d.audio) {
            avcodec_send_packet(d.audio, nullptr);
            receive(d.audio, false);
        }
    }
    if (ring) {
        // Let what was written play out, then end the sound.
        if (!stopping_ && !failed) {
            // A sound shorter than half the ring did not reach the starting mark in writeSound.
            if (!soundStarted && written > 0) {
                ring->play(0, 0, dsound::DSBPLAY_LOOPING);
                soundStarted = true;
            }
            // A quarter of a second of silence goes behind the last sound, because the looping
            // ring plays on into whatever follows.
            const std::uint32_t silence = (SoundBytes / 4) & ~3u;
            std::vector<std::uint8_t> zeros(silence, 0);
            // Taken before the silence is written, so only the sound counts towards the wait:
            // 44100 bytes wait 500 ms. It is capped at one second, all the ring can hold.
            const std::uint64_t end = written;
            writeSound(zeros.data(), silence);
            waitUntil(Clock::now() + std::chrono::milliseconds(
                                         soundStarted ? static_cast<long>(std::min<std::uint64_t>(end, SoundBytes) * 1000 / SoundBytes) : 0));
        }
        ring->stop();
        ring.reset();
    }
    if (!stopping_)
        pushEvent(failed ? EC_ERRORABORT : EC_COMPLETE);
}

} // namespace movie
