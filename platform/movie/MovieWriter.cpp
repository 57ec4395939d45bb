/*
 * Encodes generated pictures and optional mono sound into one AVI file. writeMovie sets up the
 * container and encoders, writes the header, then pulls each picture from the spec's callback,
 * converts it to YUV and hands it to Writer::drain, which moves finished packets into the file.
 * The video goes through first, then the sound, then the trailer; the header must precede the
 * first packet, and each encoder must be flushed before the trailer. Writer frees what has been
 * built so far when a step fails.
 */
#include "platform/movie/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace movie {

namespace moviewriter {

constexpr int SoundRate = 22050;

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Members start null and the free calls accept null, so the destructor can run after a failure at
// any stage. The two streams belong to format and go with it.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~Writer()
    {
        sws_freeContext(scale);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Feeds one frame to the encoder and writes the packets it has ready, which may be none or
    // several. A null input starts the flush, which brings out the packets still held back.
    // Returns 0 or a negative FFmpeg code.
    int drain(AVCodecContext* codec, AVStream* stream, AVFrame* input)
    {
        int result = avcodec_send_frame(codec, input);
        if (result < 0)
            return result;
        while ((result = avcodec_receive_packet(codec, packet)) >= 0) {
            // Packets carry the encoder's time units, while avformat_write_header may have chosen
            // another time base for the stream.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            result = av_interleaved_write_frame(format, packet);
            if (result < 0)
                return result;
        }
        // EAGAIN means the encoder wants more input, EOF that the flush is done; both are the
        // normal end of the loop.
        return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
    }
};

} // namespace moviewriter

bool writeMovie(const std::string& path, const MovieSpec& spec, std::string* error)
{
    const auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (spec.width < 16 || spec.height < 16 || spec.framesPerSecond < 1 || spec.frameCount < 1 || !spec.frame)
        return fail("bad movie description");
    moviewriter::Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0 || !w.format)
        return fail("no AVI writer");
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!videoCodec)
        return fail("no MPEG-4 encoder");
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(videoCodec);
    // YUV420P stores colour at half size in both directions, so odd sizes are rounded down to
    // even: 321 becomes 320. The scaler later fits the full picture to this size, so no column is
    // cut off.
    w.video->width = spec.width & ~1;
    w.video->height = spec.height & ~1;
    w.video->time_base = AVRational{1, spec.framesPerSecond};
    w.video->framerate = AVRational{spec.framesPerSecond, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->gop_size = 12;
    w.video->bit_rate = 800000;
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(w.video, videoCodec, nullptr);
    if (result < 0)
        return fail("video encoder: " + moviewriter::errorText(result));
    // Copied after opening, so that header data made by the encoder goes along.
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;

    // Without samples w.audio stays null, which is what skips the sound pass further down.
    if (!spec.sound.empty()) {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!audioCodec)
            return fail("no PCM encoder");
        w.audioStream = avformat_new_stream(w.format, nullptr);
        w.audio = avcodec_alloc_context3(audioCodec);
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = moviewriter::SoundRate;
        av_channel_layout_default(&w.audio->ch_layout, 1);
        w.audio->time_base = AVRational{1, moviewriter::SoundRate};
        result = avcodec_open2(w.audio, audioCodec, nullptr);
        if (result < 0)
            return fail("sound encoder: " + moviewriter::errorText(result));
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }

    if (!(w.format->oformat->flags & AVFMT_NOFILE) && (result = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("cannot open " + path + ": " + moviewriter::errorText(result));
    if ((result = avformat_write_header(w.format, nullptr)) < 0)
        return fail("header: " + moviewriter::errorText(result));

    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = w.video->width;
    w.frame->height = w.video->height;
    if (av_frame_get_buffer(w.frame, 0) < 0)
        return fail("out of memory");
    // On a little-endian machine a 0x00RRGGBB value lies in memory as B, G, R, 0, which is BGR0.
    w.scale = sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGR0, w.video->width, w.video->height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height));
    for (int n = 0; n < spec.frameCount; ++n) {
        spec.frame(n, pixels);
        // The encoder may still hold a reference to the previous picture; this gives the frame its
        // own data before it is overwritten.
        av_frame_make_writable(w.frame);
        const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(pixels.data())};
        const int stride[1] = {spec.width * 4};
        sws_scale(w.scale, source, stride, 0, spec.height, w.frame->data, w.frame->linesize);
        // Counted in units of 1/framesPerSecond: frame 50 at 25 frames per second is shown at 2 s.
        w.frame->pts = n;
        if ((result = w.drain(w.video, w.videoStream, w.frame)) < 0)
            return fail("video: " + moviewriter::errorText(result));
    }
    if ((result = w.drain(w.video, w.videoStream, nullptr)) < 0)
        return fail("video: " + moviewriter::errorText(result));

    if (w.audio) {
        const int chunk = 1024;
        AVFrame* samples = av_frame_alloc();
        std::unique_ptr<AVFrame, void (*)(AVFrame*)> hold(samples, [](AVFrame* f) { av_frame_free(&f); });
        // 2500 samples go out as 1024, 1024 and 452, with time stamps 0, 1024 and 2048, since the
        // time base is one sample.
        for (std::size_t at = 0; at < spec.sound.size(); at += chunk) {
            const int n = static_cast<int>(std::min<std::size_t>(chunk, spec.sound.size() - at));
            // Drops the previous chunk's data and resets the fields too, so format, rate and
            // layout are set again each time.
            av_frame_unref(samples);
            samples->format = AV_SAMPLE_FMT_S16;
            samples->sample_rate = moviewriter::SoundRate;
            samples->nb_samples = n;
            av_channel_layout_default(&samples->ch_layout, 1);
            if (av_frame_get_buffer(samples, 0) < 0)
                return fail("out of memory");
            std::copy(spec.sound.begin() + static_cast<std::ptrdiff_t>(at),
                      spec.sound.begin() + static_cast<std::ptrdiff_t>(at) + n,
                      reinterpret_cast<std::int16_t*>(samples->data[0]));
            samples->pts = static_cast<std::int64_t>(at);
            if ((result = w.drain(w.audio, w.audioStream, samples)) < 0)
                return fail("sound: " + moviewriter::errorText(result));
        }
        if ((result = w.drain(w.audio, w.audioStream, nullptr)) < 0)
            return fail("sound: " + moviewriter::errorText(result));
    }
    if ((result = av_write_trailer(w.format)) < 0)
        return fail("trailer: " + moviewriter::errorText(result));
    return true;
}

} // namespace movie
