/*
 * Flattens a clip into bytes by appending its fields in a fixed order. Lists and names carry their
 * length in front, so a reader can walk the entry without offsets.
 */
#include "tools/AnimationWriter.h"

#include "motion/animation/AnimationClip.h"

#include <bit>
#include <string>

namespace {

void u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Low byte first: 0x12345678 becomes 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void i32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    u32(out, static_cast<std::uint32_t>(value));
}

void f32(std::vector<std::uint8_t>& out, float value)
{
    // The bit pattern is stored, not a rounded number: 1.0f goes out as 00 00 80 3F.
    u32(out, std::bit_cast<std::uint32_t>(value));
}

void name(std::vector<std::uint8_t>& out, const std::string& text)
{
    // The length is in bytes, and no terminator follows the text.
    i32(out, static_cast<std::int32_t>(text.size()));
    for (char c : text)
        out.push_back(static_cast<std::uint8_t>(c));
}

} // namespace

std::vector<std::uint8_t> AnimationWriter::write(const AnimationClip& clip)
{
    std::vector<std::uint8_t> out;
    i32(out, clip.animationId);
    // No count precedes these words, so their number is part of the format.
    for (std::int32_t word : clip.words)
        i32(out, word);
    name(out, clip.name);
    i32(out, static_cast<std::int32_t>(clip.trackIds.size()));
    for (std::int32_t id : clip.trackIds)
        i32(out, id);
    i32(out, static_cast<std::int32_t>(clip.tracks.size()));
    for (const AnimationTrack& track : clip.tracks) {
        i32(out, track.id);
        name(out, track.name);
        i32(out, static_cast<std::int32_t>(track.keys.size()));
        for (const AnimationKey& key : track.keys) {
            i32(out, key.time);
            // Rotation starts with w. With the time, a key takes 4 + 10 * 4 = 44 bytes.
            for (float value : {key.rotation.w, key.rotation.x, key.rotation.y, key.rotation.z, key.translation.x,
                                key.translation.y, key.translation.z, key.scale.x, key.scale.y, key.scale.z})
                f32(out, value);
        }
    }
    i32(out, static_cast<std::int32_t>(clip.markers.size()));
    for (const AnimationMarker& marker : clip.markers) {
        i32(out, marker.time);
        i32(out, marker.id);
        u32(out, marker.parameter);
    }
    return out;
}
