#pragma once
// One bone's keys in an animation clip, with the pose it answered last.

#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

// The 44-byte stored key: time in ms, rotation, translation, and a scale that is carried but never
// applied.
struct AnimationKey {
    static constexpr int storedSize = 44;

    std::int32_t time = 0;
    Quaternion rotation;
    Vector3 translation;
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

class AnimationTrack {
public:
    std::string name;           // empty: none
    std::int32_t id = 0;        // bone name number
    std::vector<AnimationKey> keys;   // ascending time
    // Answered again while the key array is empty.
    Quaternion lastRotation;
    Vector3 lastTranslation;

    // The pose at time (ms). Before the first key the first key, after the last the last key,
    // between two keys their interpolation; sampleTime is the key's time at either end, else time.
    // False with sampleTime -1 when the track has no keys: the rotation form then writes nothing,
    // the pose form the last pose sampled.
    bool sampleRotation(std::int32_t time, Quaternion& rotation, std::int32_t& sampleTime);
    bool samplePose(std::int32_t time, Quaternion& rotation, Vector3& translation, std::int32_t& sampleTime);

    // Inserts the key after every key at or before its time.
    void insertKey(const AnimationKey& key);

private:
    bool sample(std::int32_t time, Quaternion& rotation, Vector3* translation, std::int32_t& sampleTime);
};
