#pragma once
// Cast clips for the spell tests: clips of one torso track written into an animation archive.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "motion/animation/AnimationClip.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/AnimationWriter.h"

// A clip of lengthMs on one torso track that does not loop, with a contact marker (value
// contactValue) at contactMs, or without one when contactMs is below 0.
inline AnimationClip makeCastClip(int id, std::int32_t lengthMs, std::int32_t contactMs, std::uint32_t contactValue = 0)
{
    AnimationClip c;
    c.animationId = id;
    c.name = "cast" + std::to_string(id);
    c.words[2] = 30;
    c.words[3] = 30;
    AnimationTrack track;
    track.id = 10;
    track.name = "TORSO";
    track.keys.resize(2);
    track.keys[1].time = lengthMs;
    c.trackIds.push_back(track.id);
    c.tracks.push_back(track);
    if (contactMs >= 0)
        c.markers.push_back({contactMs, 2, contactValue});
    return c;
}

// Writes the clips into an animation archive at path, each under its animation id.
inline void writeClipArchive(const std::string& path, std::initializer_list<AnimationClip> clips)
{
    testsupport::ArchiveWriter archive(1000);
    for (const AnimationClip& clip : clips) {
        const std::vector<std::uint8_t> bytes = AnimationWriter::write(clip);
        archive.entry(clip.animationId, std::string(bytes.begin(), bytes.end()));
    }
    testsupport::writeWholeFile(path, archive.bytes());
}
