#pragma once
// Writes animation entries of anim.flx from clips in memory, field by field in stored order.

#include <cstdint>
#include <vector>

class AnimationClip;

class AnimationWriter {
public:
    // The whole entry: header, name, track ids, tracks with their keys, markers.
    static std::vector<std::uint8_t> write(const AnimationClip& clip);
};
