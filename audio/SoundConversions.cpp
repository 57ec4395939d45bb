/*
 * Converts volumes, pitch bytes and wave format values for the sound system, each function
 * depending on its argument alone.
 */
#include "audio/SoundConversions.h"

#include <algorithm>
#include <cmath>

std::int32_t volumeToDecibels(std::uint8_t percent)
{
    if (percent >= 100)
        return 0;
    if (percent == 0)
        return -10000;
    // 50 gives -600. 70 gives -308, truncated towards zero from -308.7, so the level stays
    // slightly high and decibelsToVolume gets back to 70.
    return static_cast<std::int32_t>(600.0 * std::log2(percent / 100.0));
}

int decibelsToVolume(std::int32_t hundredths)
{
    if (hundredths > 0)
        hundredths = 0;
    if (hundredths <= -10000)
        return 0;
    return static_cast<int>(100.0 * std::exp2(hundredths / 600.0));
}

std::uint32_t pitchToFrequency(std::uint8_t pitch)
{
    return static_cast<std::uint32_t>(std::clamp<int>(pitch, 70, 130) * 220.5);
}

int checkSampleRate(int rate)
{
    return rate == 44100 || rate == 22050 || rate == 11025 ? rate : -1;
}

int checkBitsPerSample(int bits)
{
    return bits == 16 || bits == 8 ? bits : -1;
}

int checkChannels(int channels)
{
    return channels == 1 || channels == 2 ? channels : -1;
}
