/*
 * Decodes a stored animation entry into a clip and offers lookups, sampling and edits on the
 * result. parse reads through a reader that checks each field against the entry's end, in stored
 * order: id, five words, name, track ids, tracks, markers. A failure at any point empties the clip
 * again. Sampling finds the track by id and leaves the interpolation to it. Track ids also sit in
 * a list of their own, which addTrack extends together with the tracks.
 */
#include "motion/animation/AnimationClip.h"

#include "core/detail/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// Reads fields in order from the entry; every read is checked against its end.
class EntryReader {
public:
    EntryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool i32(std::int32_t& value)
    {
        // at_ never passes size_, so the unsigned subtraction cannot wrap. A failed read leaves
        // both value and position unchanged.
        if (size_ - at_ < 4)
            return false;
        value = detail::loadI32(data_ + at_);
        at_ += 4;
        return true;
    }
    bool f32(float& value)
    {
        std::int32_t bits = 0;
        if (!i32(bits))
            return false;
        value = std::bit_cast<float>(bits);
        return true;
    }
    // A count of records of recordSize bytes that fit in what is left.
    bool count(std::int32_t& value, std::size_t recordSize)
    {
        // Dividing the remaining bytes avoids the overflow a multiplication could have. With 100
        // bytes left and 12-byte records, a count of 8 is accepted and 9 fails.
        return i32(value) && value >= 0 && static_cast<std::size_t>(value) <= (size_ - at_) / recordSize;
    }
    bool name(std::string& out)
    {
        std::int32_t length = 0;
        if (!i32(length) || length < 0 || length > AnimationClip::maxNameLength ||
            static_cast<std::size_t>(length) > size_ - at_)
            return false;
        out.assign(reinterpret_cast<const char*>(data_ + at_), static_cast<std::size_t>(length));
        at_ += static_cast<std::size_t>(length);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool readKey(EntryReader& in, AnimationKey& key)
{
    // The rotation is stored with w first. The && chain fixes the read order and stops at the
    // first failure; a key takes 11 values of 4 bytes, 44 in all.
    return in.i32(key.time) && in.f32(key.rotation.w) && in.f32(key.rotation.x) && in.f32(key.rotation.y) &&
           in.f32(key.rotation.z) && in.f32(key.translation.x) && in.f32(key.translation.y) &&
           in.f32(key.translation.z) && in.f32(key.scale.x) && in.f32(key.scale.y) && in.f32(key.scale.z);
}

bool readTrack(EntryReader& in, AnimationTrack& track)
{
    std::int32_t keyCount = 0;
    if (!in.i32(track.id) || !in.name(track.name) || !in.count(keyCount, AnimationKey::storedSize))
        return false;
    track.keys.resize(static_cast<std::size_t>(keyCount));
    for (AnimationKey& key : track.keys) {
        if (!readKey(in, key))
            return false;
    }
    return true;
}

// The smallest stored track: id, name length, key count.
constexpr std::size_t minimumTrackSize = 12;

} // namespace

void AnimationClip::clear()
{
    animationId = -1;
    name.clear();
    std::fill(std::begin(words), std::end(words), 0);
    trackIds.clear();
    tracks.clear();
    markers.clear();
}

bool AnimationClip::parse(const std::uint8_t* data, std::size_t size)
{
    clear();
    EntryReader in(data, size);
    std::int32_t idCount = 0;
    std::int32_t trackCount = 0;
    std::int32_t markerCount = 0;
    // ok carries the first failure through the rest of the function: && skips the later reads, and
    // no vector is resized from an unchecked count.
    bool ok = in.i32(animationId);
    for (std::int32_t& word : words)
        ok = ok && in.i32(word);
    ok = ok && in.name(name) && in.count(idCount, 4);
    if (ok) {
        trackIds.resize(static_cast<std::size_t>(idCount));
        for (std::int32_t& id : trackIds)
            ok = ok && in.i32(id);
    }
    // A track with an empty name and no keys still takes 12 bytes, so a count too large for the
    // entry fails before resize allocates anything.
    ok = ok && in.count(trackCount, minimumTrackSize);
    if (ok) {
        tracks.resize(static_cast<std::size_t>(trackCount));
        for (AnimationTrack& track : tracks) {
            if (!(ok = readTrack(in, track)))
                break;
        }
    }
    ok = ok && in.count(markerCount, AnimationMarker::storedSize);
    if (ok) {
        markers.resize(static_cast<std::size_t>(markerCount));
        for (AnimationMarker& marker : markers) {
            std::int32_t parameter = 0;
            ok = ok && in.i32(marker.time) && in.i32(marker.id) && in.i32(parameter);
            marker.parameter = static_cast<std::uint32_t>(parameter);
        }
    }
    if (!ok)
        clear();
    return ok;
}

std::int32_t AnimationClip::lengthMs() const
{
    if (getFrameRate() == 0)
        return 0;
    // 45 frames at 30 per second give 45 x 1000 / 30 = 1500 ms; 10 frames give 333, as the
    // division truncates. The product is formed in 64 bits because 3,000,000 frames would already
    // exceed 32.
    const std::int64_t length = static_cast<std::int64_t>(getFrameCount()) * 1000 / getFrameRate();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(length, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

bool AnimationClip::hasTrack(std::int32_t trackId) const
{
    // Looks in trackIds only, so code that edits tracks directly must keep that list in step.
    return std::find(trackIds.begin(), trackIds.end(), trackId) != trackIds.end();
}

std::int32_t AnimationClip::getMarkerTime(std::int32_t markerId) const
{
    for (const AnimationMarker& marker : markers) {
        if (marker.id == markerId)
            return marker.time;
    }
    return -1;
}

AnimationTrack* AnimationClip::findTrack(std::int32_t trackId)
{
    for (AnimationTrack& track : tracks) {
        if (track.id == trackId)
            return &track;
    }
    return nullptr;
}

bool AnimationClip::sampleRotation(std::int32_t time, std::int32_t trackId, Quaternion& rotation,
                                   std::int32_t& sampleTime)
{
    AnimationTrack* track = findTrack(trackId);
    // An unknown id returns false with sampleTime untouched; a track without keys also returns
    // false but sets sampleTime to -1.
    return track && track->sampleRotation(time, rotation, sampleTime);
}

bool AnimationClip::samplePose(std::int32_t time, std::int32_t trackId, Quaternion& rotation, Vector3& translation,
                               std::int32_t& sampleTime)
{
    AnimationTrack* track = findTrack(trackId);
    return track && track->samplePose(time, rotation, translation, sampleTime);
}

bool AnimationClip::addTrack(const AnimationTrack& track)
{
    if (hasTrack(track.id))
        return false;
    // Room for 128 ids is reserved only while the list has no storage yet.
    if (trackIds.capacity() == 0)
        trackIds.reserve(128);
    trackIds.push_back(track.id);
    // Growing the vector can move the tracks, so a pointer from findTrack must not be kept across
    // this call.
    tracks.push_back(track);
    return true;
}

void AnimationClip::insertMarker(const AnimationMarker& marker)
{
    // With markers at 0, 100, 100 and 200, a new one at 100 goes to index 1, ahead of its equals,
    // and the ascending order holds. The markers behind it move up one index.
    const auto at = std::find_if(markers.begin(), markers.end(),
                                 [&](const AnimationMarker& m) { return m.time >= marker.time; });
    markers.insert(at, marker);
}

bool AnimationClip::removeMarker(const AnimationMarker& marker)
{
    const auto at = std::find_if(markers.begin(), markers.end(), [&](const AnimationMarker& m) {
        return m.time == marker.time && m.id == marker.id && m.parameter == marker.parameter;
    });
    if (at == markers.end())
        return false;
    markers.erase(at);
    return true;
}
