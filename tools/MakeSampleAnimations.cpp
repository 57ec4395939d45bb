// make-sample-animations <source.json or folder>... <game folder>: writes the clips of the sample
// humanoid and of the other skeleton sources (the journal book's, each creature's file in a folder
// such as data/creatures) into the game folder's static/anim.flx.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/SkeletonSource.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-sample-animations <skeleton and clips .json, or a folder of them>... "
                             "<game folder>\n");
        return 2;
    }
    // The clips of every source go into one archive; a clip number may appear once over them all.
    std::vector<SkeletonSource> sources;
    std::string error;
    if (!SkeletonSource::parseSources(std::vector<std::string>(argv + 1, argv + argc - 1), sources, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SkeletonSource all;
    for (SkeletonSource& source : sources)
        for (AnimationClip& clip : source.clips)
            all.clips.push_back(std::move(clip));
    std::string failedPath;
    if (!all.writeAnimations(argv[argc - 1], failedPath)) {
        std::fprintf(stderr, "cannot write %s\n", failedPath.c_str());
        return 1;
    }
    return 0;
}
