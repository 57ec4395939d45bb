// make-sample-animations <source.json>... <game folder>: writes the clips of the sample humanoid and
// of the other skeleton sources (the journal book's) into the game folder's static/anim.flx.

#include <cstdio>
#include <set>
#include <string>

#include "tools/SampleHumanoid.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-sample-animations <skeleton and clips .json>... <game folder>\n");
        return 2;
    }
    // The clips of every source go into one archive; a clip number may appear once over them all.
    SampleHumanoid all;
    std::set<int> numbers;
    for (int i = 1; i < argc - 1; ++i) {
        SampleHumanoid source;
        std::string error;
        if (!source.parseFile(argv[i], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        for (AnimationClip& clip : source.clips) {
            if (!numbers.insert(clip.animationId).second) {
                std::fprintf(stderr, "%s: clip %d is in an earlier source too\n", argv[i], clip.animationId);
                return 1;
            }
            all.clips.push_back(std::move(clip));
        }
    }
    std::string failedPath;
    if (!all.writeAnimations(argv[argc - 1], failedPath)) {
        std::fprintf(stderr, "cannot write %s\n", failedPath.c_str());
        return 1;
    }
    return 0;
}
