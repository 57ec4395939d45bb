#pragma once
// The units of the sound system: volumes in percent, hundredths of a decibel on the device, and
// pitch bytes of 220.5 Hz.

#include <cstdint>

// 100 and above give 0, 0 gives -10000, else 600 x log2(percent / 100) truncated.
std::int32_t volumeToDecibels(std::uint8_t percent);
// Positive values count as 0; -10000 and below give 0; else 100 x 2^(value / 600) truncated.
int decibelsToVolume(std::int32_t hundredths);
// Clamped to 70..130, times 220.5, truncated.
std::uint32_t pitchToFrequency(std::uint8_t pitch);
// Each answers its argument when supported, else -1.
int checkSampleRate(int rate);
int checkBitsPerSample(int bits);
int checkChannels(int channels);
