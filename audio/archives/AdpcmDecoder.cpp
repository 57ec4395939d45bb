/*
 * Decodes blocks of 4-bit samples into 16-bit PCM, predicting each sample from the two before it
 * on its channel. A request is served from the bytes left of the last block, then with whole
 * blocks written straight to the destination, then from one more block decoded aside for the tail.
 * The history and the leftover carry over between calls, so the source must be read in order and
 * reset must precede a new start. A block with an unknown filter stops decoding until then.
 */
#include "audio/archives/AdpcmDecoder.h"

#include "audio/archives/SampleSource.h"

#include <algorithm>
#include <cstring>

namespace {

// Weights in 1/256 for the last sample and the one before it. The filter number is the index, so
// decodeBlock refuses values above 3 first.
constexpr std::int32_t c1[4] = {0, 240, 460, 392};
constexpr std::int32_t c2[4] = {0, 0, -208, -220};

void put16(std::uint8_t* out, std::int16_t value)
{
    out[0] = static_cast<std::uint8_t>(value & 0xFF);
    out[1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(value) >> 8) & 0xFF);
}

} // namespace

AdpcmDecoder::AdpcmDecoder(SampleSource* source, int streamDuration)
    : AudioDecoder(source, streamDuration), channels_(source->header().channels),
      codedBlock_(15 * channels_), decodedBlock_(channels_ * source->header().bitsPerSample * SamplesPerBlock / 8)
{
    leftover_.assign(decodedBlock_, 0);
}

bool AdpcmDecoder::reset()
{
    AudioDecoder::reset();
    // Old history would bend the first samples after a restart, as they are predicted from it.
    std::fill(std::begin(s1_), std::end(s1_), 0);
    std::fill(std::begin(s2_), std::end(s2_), 0);
    leftover_.assign(decodedBlock_, 0);
    bad_ = false;
    return true;
}

std::int16_t AdpcmDecoder::decodeNibble(int channel, int nibble, int filter, int range)
{
    // Moves the nibble's sign bit to bit 31 so that the right shift extends it. Nibble 0xF with
    // range 8 gives -4096, and with filter 0 the next line makes that -16.
    const std::int32_t t = static_cast<std::int32_t>(static_cast<std::uint32_t>(nibble) << 28) >> (range + 8);
    std::int32_t s = (t + c1[filter] * s1_[channel] + c2[filter] * s2_[channel] + 128) >> 8;
    s = std::clamp(s, -32768, 32767);
    // The older slot must take the last sample before that is overwritten. The clamped value is
    // kept, so later predictions use what was put out.
    s2_[channel] = s1_[channel];
    s1_[channel] = s;
    return static_cast<std::int16_t>(s);
}

// Mono has one header byte, with the filter high and the range low, then two samples a byte.
// Stereo has a byte of filters and a byte of ranges, then left high and right low in each byte. A
// bad filter is refused before anything is written.
bool AdpcmDecoder::decodeBlock(const std::uint8_t* coded, std::uint8_t* out)
{
    if (channels_ == 1) {
        const int filter = coded[0] >> 4;
        const int range = coded[0] & 0x0F;
        if (filter > 3)
            return false;
        for (int i = 0; i < 14; ++i) {
            put16(out + 4 * i, decodeNibble(0, coded[1 + i] >> 4, filter, range));
            put16(out + 4 * i + 2, decodeNibble(0, coded[1 + i] & 0x0F, filter, range));
        }
        return true;
    }
    const int filterL = coded[0] >> 4, filterR = coded[0] & 0x0F;
    const int rangeL = coded[1] >> 4, rangeR = coded[1] & 0x0F;
    if (filterL > 3 || filterR > 3)
        return false;
    for (int i = 0; i < SamplesPerBlock; ++i) {
        put16(out + 4 * i, decodeNibble(0, coded[2 + i] >> 4, filterL, rangeL));
        put16(out + 4 * i + 2, decodeNibble(1, coded[2 + i] & 0x0F, filterR, rangeR));
    }
    return true;
}

int AdpcmDecoder::decode(std::uint8_t* destination, std::uint32_t length, std::uint32_t* produced)
{
    *produced = 0;
    if (bad_)
        return Nothing;
    if (leftoverCount_ > 0 && length < leftoverCount_) {
        *produced = takeLeftover(destination, length);
        return More;
    }
    std::uint32_t out = takeLeftover(destination, leftoverCount_);
    *produced = out;

    // Limited by the whole blocks left in the source and by the whole blocks that still fit.
    const std::uint32_t blocks = std::min(source_->remaining() / codedBlock_, (length - out) / decodedBlock_);
    if (blocks > 0) {
        std::vector<std::uint8_t> coded(static_cast<std::size_t>(blocks) * codedBlock_);
        if (source_->read(static_cast<std::uint32_t>(coded.size()), coded.data()) != coded.size())
            return Nothing;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            if (!decodeBlock(coded.data() + b * codedBlock_, destination + out)) {
                bad_ = true;
                return out > 0 ? Ended : Nothing;
            }
            out += decodedBlock_;
            *produced = out;
        }
    }
    if (source_->remaining() == 0)
        return out > 0 ? Ended : Nothing;
    // The rest is smaller than a block. With 56-byte blocks and a length of 100, 56 bytes go out
    // directly, 44 come from this block and 12 wait for the next call.
    if (out < length) {
        std::vector<std::uint8_t> coded(codedBlock_);
        if (source_->read(codedBlock_, coded.data()) != codedBlock_)
            return Nothing;
        if (!decodeBlock(coded.data(), leftover_.data())) {
            bad_ = true;
            return out > 0 ? Ended : Nothing;
        }
        leftoverCount_ = decodedBlock_;
        out += takeLeftover(destination + out, length - out);
        *produced = out;
    }
    return More;
}

void AdpcmDecoder::bufferInfo(bool queryOnly, std::uint32_t* size, bool* streaming)
{
    if (queryOnly) {
        *size = 0;
        return;
    }
    const std::uint64_t b = decodedBlock_;
    // The stream size is taken up to the next whole block: 1000 bytes with 56-byte blocks give 18
    // blocks, 1008 bytes. If the whole sound is shorter than that, its full size is used and it is
    // not streamed.
    const std::uint64_t s = b * ((b + streamBytes()) / b);
    const std::uint64_t t = b * (source_->dataLength() / codedBlock_);
    *size = static_cast<std::uint32_t>(std::min(s, t));
    *streaming = s <= t;
}
