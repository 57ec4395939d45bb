#pragma once
// The sample humanoid from its readable source (data/sample-humanoid.json): the skeleton's bones
// (name, registry number, parent, offset from the parent) and its clips at the animation numbers
// the movement controller plays, each track turning one bone about one axis through angles keyed
// evenly over the clip, jumps carrying the pelvis along their root path. Writes static/anim.flx.

#include <string>
#include <vector>

#include "core/Vector3.h"
#include "motion/animation/AnimationClip.h"

class SampleHumanoid {
public:
    struct Bone {
        std::string name;
        int number = 0;
        int parent = -1;   // index into bones, -1 for the root
        Vector3 offset;
    };

    // The archive's entry count (clip n is entry n): room for every animation number the game
    // plays, the creatures' and the gesture table's above 1100 among them.
    static constexpr int ArchiveEntries = 4000;

    // False, with the offending entry named in error, for a source that is not as described.
    bool parse(const std::string& text, std::string& error);
    bool parseFile(const std::string& path, std::string& error);
    // Writes gameFolder/static/anim.flx through a temporary file; false with the path on failure.
    bool writeAnimations(const std::string& gameFolder, std::string& failedPath) const;

    const Bone* findBone(const std::string& name) const;

    std::vector<Bone> bones;
    std::vector<AnimationClip> clips;
};
