// Builds the sample world's drawable content (textures, palette, appearances, terrain cell
// textures) from its readable sources into a game folder.
//
// Usage: make-sample-art <sample-art.json> <sample-world.json> <game folder>

#include <cstdio>
#include <string>

#include "tools/SampleArt.h"
#include "tools/SampleArtWriter.h"
#include "tools/SampleWorld.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-sample-art <sample-art.json> <sample-world.json> <game folder>\n");
        return 2;
    }
    SampleArt art;
    SampleWorld world;
    std::string error;
    if (!art.parseFile(argv[1], error) || !world.parseFile(argv[2], error)) {
        std::fprintf(stderr, "make-sample-art: %s\n", error.c_str());
        return 1;
    }
    if (!SampleArtWriter::write(art, world, argv[3], error)) {
        std::fprintf(stderr, "make-sample-art: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
