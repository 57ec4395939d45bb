/*
 * Decodes the bytes of a RIFF/WAVE file into one mono float per frame. A walk over the chunks
 * takes rate, channel count and sample width from "fmt ", then decodes the first "data" chunk with
 * them and returns. "fmt " therefore has to come before "data", or the result is empty.
 */
#pragma once
// Reading back what OpenAL Soft's wave writer captured from a game run.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

// The frames of a wave file of 16-bit integer or 32-bit float samples, each frame the mean of its
// channels as a fraction of full scale; empty when the file is not such a file.
struct WaveSamples {
    int rate = 0;
    std::vector<float> frames;

    static WaveSamples read(const std::string& bytes)
    {
        WaveSamples wave;
        if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
            return wave;
        int bits = 0;
        int channels = 0;
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            const std::uint32_t size = u32(bytes, at + 4);
            const std::size_t body = at + 8;
            // A size larger than what is left of the file is cut to the bytes present, so a
            // truncated capture still gives its whole frames.
            const std::size_t end = body + std::min<std::size_t>(size, bytes.size() - body);
            if (bytes.compare(at, 4, "fmt ") == 0 && end - body >= 16) {
                channels = u16(bytes, body + 2);
                wave.rate = static_cast<int>(u32(bytes, body + 4));
                bits = u16(bytes, body + 14);
            }
            if (bytes.compare(at, 4, "data") == 0) {
                // This also keeps the frame size below from being zero, which the division needs.
                if (channels <= 0 || (bits != 16 && bits != 32))
                    return WaveSamples{};
                const std::size_t width = static_cast<std::size_t>(bits / 8);
                const std::size_t frame = width * static_cast<std::size_t>(channels);
                wave.frames.reserve((end - body) / frame);
                // A partial last frame is dropped: 10 bytes of 16-bit stereo give two 4-byte
                // frames.
                for (std::size_t p = body; p + frame <= end; p += frame) {
                    float sum = 0.0f;
                    for (std::size_t c = 0; c < frame; c += width)
                        sum += sampleAt(bytes, p + c, bits);
                    wave.frames.push_back(sum / float(channels));
                }
                return wave;
            }
            // Chunks are padded to even length and the size omits the pad byte: a 5-byte body at
            // 20 puts the next chunk at 26.
            at = body + size + (size & 1);
        }
        return WaveSamples{};
    }

private:
    static std::uint32_t u32(const std::string& bytes, std::size_t at)
    {
        std::uint32_t v = 0;
        // Little-endian, so the highest byte goes in first: 44 AC 00 00 gives 44100.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    }

    static int u16(const std::string& bytes, std::size_t at)
    {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    }

    static float sampleAt(const std::string& bytes, std::size_t at, int bits)
    {
        if (bits == 16) {
            std::int16_t s;
            std::memcpy(&s, bytes.data() + at, 2);
            // -32768 maps to -1.0, and 32767 to just under 1.0.
            return s / 32768.0f;
        }
        float s;
        std::memcpy(&s, bytes.data() + at, 4);
        return s;
    }
};

} // namespace testsupport
