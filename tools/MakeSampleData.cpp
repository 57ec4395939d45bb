// Writes the data the game needs to start into a game folder.
//
// Usage: make-sample-data <game folder>

#include <cstdio>
#include <string>

#include "tools/StartupData.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample-data <game folder>\n");
        return 2;
    }
    std::string failedPath;
    if (!StartupData::write(argv[1], failedPath)) {
        std::fprintf(stderr, "make-sample-data: cannot write %s\n", failedPath.c_str());
        return 1;
    }
    return 0;
}
