#pragma once
// Encoding 2: the linear-predictive speech codec. Mono 16-bit output in frames of 432 samples,
// read in place from a memory source. Data that runs out, or a pitch lag reaching before the
// history, ends the stream at the last whole frame.

#include "audio/archives/AudioDecoder.h"
#include "audio/archives/LpcBitReader.h"

#include <array>

class LpcDecoder : public AudioDecoder {
public:
    static constexpr int FrameSamples = 432;
    static constexpr int SubframeSamples = 108;
    static constexpr int HistorySamples = 324;
    static constexpr int Order = 12;

    LpcDecoder(SampleSource* source, int streamDuration);

    int decode(std::uint8_t* destination, std::uint32_t length, std::uint32_t* produced) override;
    bool reset() override;
    void bufferInfo(bool queryOnly, std::uint32_t* size, bool* streaming) override;

    // Hands out n samples (zeros after the stream's end); the bytes written, -1 once every
    // sample of the stream was handed out. A frame that fails ends the stream at the last sample
    // decoded: the answer then counts only the samples before it.
    int produce(int n, std::int16_t* out);

    std::uint32_t sampleCount() const { return sampleCount_; }
    // The reflection-coefficient table.
    static float coefficient(int index);

private:
    bool decodeFrame();
    void decodeExcitation(bool voiced, int step, float* pulse);
    void synthesize(const float* k, const float* excitation, std::int32_t* out);
    void readStreamHeader();

    LpcBitReader bits_;
    bool halfRate_ = false;
    std::uint32_t threshold_ = 32;
    float scale_[64] = {};
    float k_[Order] = {};
    double y_[Order] = {};  // most recent first
    float exc_[HistorySamples + FrameSamples] = {};
    std::int32_t frame_[FrameSamples] = {};
    std::uint32_t sampleCount_ = 0;
    int leftInFrame_ = 0;
    std::uint32_t produced_ = 0;
    int chunkSize_ = -1;  // fixed by the first decode
};
