// make-sample-animations <sample-humanoid.json> <game folder>: writes the sample humanoid's clips
// into the game folder's static/anim.flx.

#include <cstdio>
#include <string>

#include "tools/SampleHumanoid.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-sample-animations <sample-humanoid.json> <game folder>\n");
        return 2;
    }
    SampleHumanoid humanoid;
    std::string error;
    if (!humanoid.parseFile(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string failedPath;
    if (!humanoid.writeAnimations(argv[2], failedPath)) {
        std::fprintf(stderr, "cannot write %s\n", failedPath.c_str());
        return 1;
    }
    return 0;
}
