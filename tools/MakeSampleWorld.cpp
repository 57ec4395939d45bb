// Builds the sample world from its readable source into a game folder.
//
// Usage: make-sample-world <source.json> <game folder>

#include <cstdio>
#include <string>

#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-sample-world <source.json> <game folder>\n");
        return 2;
    }
    SampleWorld world;
    std::string error;
    if (!world.parseFile(argv[1], error)) {
        std::fprintf(stderr, "make-sample-world: %s\n", error.c_str());
        return 1;
    }
    std::string failedPath;
    if (!SampleWorldWriter::write(world, argv[2], failedPath)) {
        std::fprintf(stderr, "make-sample-world: cannot write %s\n", failedPath.c_str());
        return 1;
    }
    return 0;
}
