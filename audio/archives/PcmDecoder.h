#pragma once
// Encoding 0: the data are the PCM bytes themselves.

#include "audio/archives/AudioDecoder.h"

class PcmDecoder : public AudioDecoder {
public:
    PcmDecoder(SampleSource* source, int streamDuration) : AudioDecoder(source, streamDuration) {}

    int decode(std::uint8_t* destination, std::uint32_t length, std::uint32_t* produced) override;
    void bufferInfo(bool queryOnly, std::uint32_t* size, bool* streaming) override;
};
