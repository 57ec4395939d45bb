// The animation entry reader over arbitrary bytes: an accepted entry writes back as the bytes it
// was read from (trailing bytes aside), and every track and marker query stays inside the clip.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "motion/animation/AnimationClip.h"
#include "tools/AnimationWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AnimationClip clip;
    if (!clip.parse(data, size)) {
        if (!clip.tracks.empty() || !clip.markers.empty() || !clip.trackIds.empty())
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> written = AnimationWriter::write(clip);
    if (written.size() > size || !std::equal(written.begin(), written.end(), data))
        std::abort();
    clip.lengthMs();
    for (AnimationTrack& track : clip.tracks) {
        Quaternion rotation;
        Vector3 translation;
        std::int32_t at = 0;
        for (std::int32_t time : {-1, 0, 17, 500, 0x7FFFFFFF})
            clip.samplePose(time, track.id, rotation, translation, at);
    }
    for (const AnimationMarker& marker : clip.markers)
        clip.getMarkerTime(marker.id);
    return 0;
}
