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
    // The clips of every source go into one archive, a number shared by several sources as one clip.
    std::vector<SkeletonSource> sources;
    SkeletonSource all;
    std::string error;
    if (!SkeletonSource::parseSources(std::vector<std::string>(argv + 1, argv + argc - 1), sources, error) ||
        !SkeletonSource::joinClips(sources, all.clips, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string failedPath;
    if (!all.writeAnimations(argv[argc - 1], failedPath)) {
        std::fprintf(stderr, "cannot write %s\n", failedPath.c_str());
        return 1;
    }
    return 0;
}
