/*
 * Interpolates a track's keys at a requested time and inserts new keys. Both sampling forms run
 * through sample, which relies on ascending key times, the order insertKey keeps. Each successful
 * sample is remembered in the track, and samplePose falls back on it when there are no keys.
 */
#include "motion/animation/AnimationTrack.h"

#include <algorithm>

bool AnimationTrack::sample(std::int32_t time, Quaternion& rotation, Vector3* translation, std::int32_t& sampleTime)
{
    if (keys.empty()) {
        sampleTime = -1;
        return false;
    }
    std::size_t n = 0;
    // n becomes the first key at or after time. With keys at 0, 100 and 200, time 150 gives n = 2
    // and t = 0.5 between the last two. Times beyond either end take the end key and report that
    // key's time in sampleTime.
    while (n < keys.size() && keys[n].time < time)
        ++n;
    if (n == keys.size()) {
        const AnimationKey& last = keys.back();
        rotation = last.rotation;
        if (translation)
            *translation = last.translation;
        sampleTime = last.time;
    } else if (n == 0) {
        rotation = keys[0].rotation;
        if (translation)
            *translation = keys[0].translation;
        sampleTime = keys[0].time;
    } else {
        const AnimationKey& p = keys[n - 1];
        const AnimationKey& q = keys[n];
        // p.time < time <= q.time, so the span is above 0; 64 bits keep hostile times from
        // overflowing.
        const double span = static_cast<double>(q.time) - static_cast<double>(p.time);
        const float t = static_cast<float>((static_cast<double>(time) - static_cast<double>(p.time)) / span);
        rotation = Quaternion::slerp(p.rotation, q.rotation, t);
        if (translation)
            *translation = p.translation + (q.translation - p.translation) * t;
        sampleTime = time;
    }
    lastRotation = rotation;
    // A rotation-only call leaves the translation of the last full pose in place.
    if (translation)
        lastTranslation = *translation;
    return true;
}

bool AnimationTrack::sampleRotation(std::int32_t time, Quaternion& rotation, std::int32_t& sampleTime)
{
    Quaternion r;
    if (!sample(time, r, nullptr, sampleTime))
        return false;
    rotation = r;
    return true;
}

bool AnimationTrack::samplePose(std::int32_t time, Quaternion& rotation, Vector3& translation, std::int32_t& sampleTime)
{
    if (!sample(time, rotation, &translation, sampleTime)) {
        rotation = lastRotation;
        translation = lastTranslation;
        return false;
    }
    return true;
}

void AnimationTrack::insertKey(const AnimationKey& key)
{
    // upper_bound places the key after those with the same time, so keys added at one time keep
    // their insertion order.
    const auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                                     [](std::int32_t time, const AnimationKey& k) { return time < k.time; });
    keys.insert(at, key);
}
