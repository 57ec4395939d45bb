#pragma once
// One request of the music stack: a music entry at a priority, sounding (with a buffer) or
// queued, with its current fade. A fade runs while its end time is not below the last fade time.

#include "audio/SoundBuffer.h"

#include <cstdint>
#include <memory>

struct MusicNode {
    std::int32_t id = 0;
    std::int32_t priority = 0;
    std::unique_ptr<SoundBuffer> buffer;
    std::int32_t entry = 0;
    std::uint8_t startVolume = 0;
    std::uint8_t endVolume = 0;
    std::uint32_t startTime = 0;
    std::uint32_t endTime = 0;
    std::uint32_t lastTime = 0;
    bool fadingIn = false;
    bool removeWhenFaded = false;

    bool fadeRunning() const { return endTime >= lastTime; }
    bool finished() const { return endTime < lastTime; }
    void makeFinished() { lastTime = endTime + 1; }
};
