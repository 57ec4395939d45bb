#pragma once
// Encoding 1: 4-bit block ADPCM, 28 samples per channel per block of 15 bytes a channel. The
// predictor state carries across blocks and calls. A filter number above 3 ends the stream.

#include "audio/archives/AudioDecoder.h"

class AdpcmDecoder : public AudioDecoder {
public:
    static constexpr int SamplesPerBlock = 28;

    AdpcmDecoder(SampleSource* source, int streamDuration);

    int decode(std::uint8_t* destination, std::uint32_t length, std::uint32_t* produced) override;
    bool reset() override;
    void bufferInfo(bool queryOnly, std::uint32_t* size, bool* streaming) override;

    // Decodes one coded block into decodedBlockSize() bytes; false for a filter above 3.
    bool decodeBlock(const std::uint8_t* coded, std::uint8_t* out);
    std::uint32_t codedBlockSize() const { return codedBlock_; }
    std::uint32_t decodedBlockSize() const { return decodedBlock_; }

private:
    std::int16_t decodeNibble(int channel, int nibble, int filter, int range);

    std::int32_t s1_[2] = {};
    std::int32_t s2_[2] = {};
    std::uint32_t channels_;
    std::uint32_t codedBlock_;
    std::uint32_t decodedBlock_;
    bool bad_ = false;
};
