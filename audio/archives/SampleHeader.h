#pragma once
// The 60-byte header stored in front of every sample's coded data.

#include <cstdint>

struct SampleHeader {
    static constexpr int Size = 60;
    static constexpr int NameSize = 36;
    enum Encoding : std::uint32_t { Pcm = 0, Adpcm = 1, Lpc = 2 };

    std::uint32_t id = 0;
    char name[NameSize] = {};  // always terminated once parsed
    std::uint32_t dataLength = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t channels = 0;
    std::uint32_t encoding = 0;

    // From Size stored bytes.
    static SampleHeader parse(const std::uint8_t* bytes);
    // Into Size bytes.
    void store(std::uint8_t* bytes) const;
    // bits x channels x rate / 8.
    std::uint32_t bytesPerSecond() const { return bitsPerSample * channels * sampleRate / 8; }
};
