#pragma once
// A looping sample at a fixed world position (or riding on the listener), 2D, whose volume falls
// off between a minimum and a maximum distance. Only the nearest ones hold a buffer.

#include "audio/SoundBuffer.h"
#include "core/Vector3.h"

#include <cstdint>
#include <memory>

struct PositionalSound {
    std::int32_t handle = 0;
    int sample = 0;
    Vector3 position;  // world units, world axis order
    std::int32_t minDistance = 0;
    std::int32_t maxDistance = 0;
    std::int32_t volume = 100;
    float distanceSquared = 0.0f;
    bool loop = true;
    bool followsListener = false;
    bool wantsBuffer = false;
    std::unique_ptr<SoundBuffer> buffer;
};

// 0 at or beyond maximum, volume at or inside minimum, else (maximum - distance) x volume /
// (maximum - minimum); clamped to 0..100 and truncated.
int distanceVolume(float distance, int minimum, int maximum, int volume);
