// Builds the sample world's sound archives from their readable source into a game folder.
//
// Usage: make-sample-sounds <source.json> <game folder>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/SampleSounds.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-sample-sounds <source.json> <game folder>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make-sample-sounds: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!samplesounds::write(text.str(), argv[2], error)) {
        std::fprintf(stderr, "make-sample-sounds: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
