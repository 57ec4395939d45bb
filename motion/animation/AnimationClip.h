#pragma once
// One animation of anim.flx in memory: header, track ids, tracks of keys and markers.

#include "motion/animation/AnimationTrack.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The 12-byte stored marker. Ids 1 loop, 2 contact, 3 sound and 4 event act during playback;
// any id can be looked up by number.
struct AnimationMarker {
    static constexpr int storedSize = 12;

    std::int32_t time = 0;
    std::int32_t id = 0;
    std::uint32_t parameter = 0;
};

class AnimationClip {
public:
    static constexpr std::int32_t maxNameLength = 1023;

    std::int32_t animationId = -1;
    std::string name;              // empty: none
    // Header words A, B, frame count, frame rate (frames per second) and E, in stored order.
    std::int32_t words[5] = {};
    std::vector<std::int32_t> trackIds;   // one per track, in track order
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationMarker> markers; // ascending time

    // Fills the clip from a whole stored entry. False, leaving the clip empty, when a count or a
    // name length is negative or runs past the entry's end, or a name has 1024 bytes or more.
    bool parse(const std::uint8_t* data, std::size_t size);
    void clear();

    std::int32_t getFrameCount() const { return words[2]; }
    std::int32_t getFrameRate() const { return words[3]; }
    // frame count x 1000 / frame rate in ms; 0 for a frame rate of 0, limited to 32 bits.
    std::int32_t lengthMs() const;
    bool hasTrack(std::int32_t trackId) const;
    // The time of the first marker with the id, -1 when there is none.
    std::int32_t getMarkerTime(std::int32_t markerId) const;
    // The first track with the id, or null.
    AnimationTrack* findTrack(std::int32_t trackId);

    // False when the clip has no track of the id; otherwise as AnimationTrack's forms.
    bool sampleRotation(std::int32_t time, std::int32_t trackId, Quaternion& rotation, std::int32_t& sampleTime);
    bool samplePose(std::int32_t time, std::int32_t trackId, Quaternion& rotation, Vector3& translation,
                    std::int32_t& sampleTime);

    // Appends a track with its id; false when the id is present already.
    bool addTrack(const AnimationTrack& track);
    // Inserts before the first marker at the same time or later.
    void insertMarker(const AnimationMarker& marker);
    // Removes the first marker equal in all three fields; false when none is.
    bool removeMarker(const AnimationMarker& marker);
};
