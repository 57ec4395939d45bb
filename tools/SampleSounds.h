#pragma once
// The sample world's sounds from their readable source (data/sample-sounds.json): generated
// samples, music and speech, the event categories, the sound templates and the acoustic
// environments, written as the seven sound archives of a game folder's sound folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace samplesounds {

// 16-bit mono samples at 22050 Hz for a sound description.
std::vector<std::int16_t> synthesize(const std::string& kind, double frequency, double seconds, double volume,
                                     const std::vector<double>& notes, double noteSeconds, std::uint32_t seed);
// Block ADPCM of mono samples (15-byte blocks of 28 samples; a partial last block is padded with
// silence): each block takes the filter and range whose decoding comes closest.
std::string encodeAdpcm(const std::vector<std::int16_t>& samples);

// The speech codec's coded data for mono samples: the sample count, then frames of 432 samples
// whose reflection coefficients come from the frame's autocorrelation and whose excitation is the
// residual's sign pattern at a matched gain (no pitch prediction).
std::string encodeLpc(const std::vector<std::int16_t>& samples);

// Reads the source and writes the archives into gameFolder/sound. False with the reason in error.
bool write(std::string_view json, const std::string& gameFolder, std::string& error);

} // namespace samplesounds
