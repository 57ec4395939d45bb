#pragma once
// Turns one sample source's coded data into 16-bit little-endian PCM, a buffer-full at a time.
// decode answers More (destination filled, more follows), Ended (the data ended in this call and
// at least one byte was produced) or Nothing; the produced count is always set.

#include <cstdint>
#include <memory>
#include <vector>

class SampleSource;

class AudioDecoder {
public:
    enum Result : int { Nothing = 0, Ended = 1, More = 2 };

    virtual ~AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // Every decoder answers 0: the three-word control operation changes nothing in any of them.
    virtual int control(int, int, int) { return 0; }
    virtual int decode(std::uint8_t* destination, std::uint32_t length, std::uint32_t* produced) = 0;
    // Clears the decoder's own state; the caller rewinds the source.
    virtual bool reset();
    // The buffer to make for the sample and whether to stream it, for a stream buffer of
    // streamDuration ms. queryOnly answers size 0 and leaves streaming alone.
    virtual void bufferInfo(bool queryOnly, std::uint32_t* size, bool* streaming) = 0;

    SampleSource* source() const { return source_; }

    // The decoder for the opened source's encoding, or null for an unknown encoding or a format
    // the decoder cannot produce. streamDuration is clamped to 1..60000 ms.
    static std::unique_ptr<AudioDecoder> create(SampleSource* source, int streamDuration);

protected:
    AudioDecoder(SampleSource* source, int streamDuration);

    // Bytes of decoded output for the stream duration.
    std::uint32_t streamBytes() const;
    // Copies up to wanted leftover bytes to destination; answers how many.
    std::uint32_t takeLeftover(std::uint8_t* destination, std::uint32_t wanted);

    SampleSource* source_;
    int streamDuration_;
    std::vector<std::uint8_t> leftover_;
    std::uint32_t leftoverCount_ = 0;  // the last leftoverCount_ bytes of leftover_ are still due
};
