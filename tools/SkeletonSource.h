#pragma once
// A skeleton and its clips from a readable source (the sample humanoid, the journal book, each
// creature of data/creatures/): the bones (name, number, parent, offset from the parent), the
// appearances whose nodes are those bones, and the clips at the animation numbers the game plays,
// each track turning one bone about one axis through angles keyed evenly over the clip after its
// lead frames, a root path carrying the root bone (the humanoid's jumps move the pelvis), markers
// at their times in ms (id 1 loop, its value the frame it goes back to; 2 contact, 3 sound and
// 4 event, their value the code the game acts on, such as 99 for a creature's strike). Writes
// static/anim.flx.

#include <string>
#include <vector>

#include "core/Vector3.h"
#include "motion/animation/AnimationClip.h"

class SkeletonSource {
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
    // Every source of the list, a folder standing for its .json files in name order; false, with the
    // file and its offending entry in error, when one is refused or their clips cannot be joined.
    static bool parseSources(const std::vector<std::string>& paths, std::vector<SkeletonSource>& sources,
                             std::string& error);
    // The clips of all sources as the one archive holds them. A clip number that several sources
    // give (creatures sharing an animation number) becomes one clip with each source's tracks: they
    // must agree on its frames, rate and markers and turn different bones, else false with the
    // later source and the clip in error.
    static bool joinClips(const std::vector<SkeletonSource>& sources, std::vector<AnimationClip>& clips,
                          std::string& error);
    // Writes gameFolder/static/anim.flx through a temporary file; false with the path on failure.
    bool writeAnimations(const std::string& gameFolder, std::string& failedPath) const;

    const Bone* findBone(const std::string& name) const;
    const AnimationClip* findClip(int animationId) const;

    std::string path;   // the file it was read from, for messages
    std::vector<Bone> bones;
    // The bone a clip's root path moves: "PELVIS" unless the source names another.
    std::string rootBone = "PELVIS";
    // The appearances (sample-art.json) drawn on this skeleton: one node per bone, same numbers.
    std::vector<int> appearances;
    std::vector<AnimationClip> clips;
};
