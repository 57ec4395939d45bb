/*
 * Builds the decoder that suits a source's header and holds the buffer arithmetic the decoders
 * share. create checks width and channel count before it constructs anything, so a decoder made
 * through it meets only formats listed there. Decoded bytes that overflow a caller's buffer wait
 * in leftover_, and takeLeftover hands them out oldest first.
 */
#include "audio/archives/AudioDecoder.h"

#include "audio/archives/AdpcmDecoder.h"
#include "audio/archives/LpcDecoder.h"
#include "audio/archives/PcmDecoder.h"
#include "audio/archives/SampleSource.h"

#include <algorithm>
#include <cstring>

AudioDecoder::AudioDecoder(SampleSource* source, int streamDuration)
    : source_(source), streamDuration_(std::clamp(streamDuration, 1, 60000))
{
}

bool AudioDecoder::reset()
{
    leftoverCount_ = 0;
    return true;
}

std::uint32_t AudioDecoder::streamBytes() const
{
    // The product needs 64 bits: 60000 ms at 176400 bytes a second is 10,584,000,000 before the
    // division by 1000.
    const std::uint64_t perSecond = source_->header().bytesPerSecond();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(streamDuration_) * perSecond / 1000,
                                                              0x7FFFFFFF));
}

std::uint32_t AudioDecoder::takeLeftover(std::uint8_t* destination, std::uint32_t wanted)
{
    const std::uint32_t n = std::min(wanted, leftoverCount_);
    if (n == 0)
        return 0;
    // The bytes due sit at the tail: with 10 stored and 4 due, copying starts at index 6.
    std::memcpy(destination, leftover_.data() + (leftover_.size() - leftoverCount_), n);
    leftoverCount_ -= n;
    return n;
}

std::unique_ptr<AudioDecoder> AudioDecoder::create(SampleSource* source, int streamDuration)
{
    if (!source)
        return nullptr;
    const SampleHeader& header = source->header();
    switch (header.encoding) {
    case SampleHeader::Pcm:
        if ((header.bitsPerSample != 8 && header.bitsPerSample != 16) || header.channels < 1 || header.channels > 2)
            return nullptr;
        return std::make_unique<PcmDecoder>(source, streamDuration);
    case SampleHeader::Adpcm:
        if (header.bitsPerSample != 16 || header.channels < 1 || header.channels > 2)
            return nullptr;
        return std::make_unique<AdpcmDecoder>(source, streamDuration);
    case SampleHeader::Lpc:
        // This decoder reads the data in place, and its first 4 bytes are the sample count.
        if (header.bitsPerSample != 16 || header.channels != 1 || !source->data() || source->dataLength() < 4)
            return nullptr;
        return std::make_unique<LpcDecoder>(source, streamDuration);
    default:
        return nullptr;
    }
}
