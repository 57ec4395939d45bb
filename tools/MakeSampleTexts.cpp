// Builds the sample world's key map, texts and name registry from their readable source into a
// game folder (which must hold a static folder).
//
// Usage: make-sample-texts <source.json> <game folder>

#include <cstdio>
#include <string>

#include "tools/SampleTexts.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-sample-texts <source.json> <game folder>\n");
        return 2;
    }
    SampleTexts texts;
    std::string error;
    if (!texts.parseFile(argv[1], error)) {
        std::fprintf(stderr, "make-sample-texts: %s\n", error.c_str());
        return 1;
    }
    std::string failedPath;
    if (!texts.write(argv[2], failedPath)) {
        std::fprintf(stderr, "make-sample-texts: cannot write %s\n", failedPath.c_str());
        return 1;
    }
    return 0;
}
