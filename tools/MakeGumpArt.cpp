// Writes the interface art of the sample world (the gump fonts and the panels' pictures) into a game folder's bitmap
// archives.
//
// Usage: make-gump-art <game folder> [font folder]

#include <cstdio>
#include <string>

#include "tools/GumpArt.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make-gump-art <game folder> [font folder]\n");
        return 2;
    }
    const std::string fonts = argc == 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
    std::string error;
    if (!GumpArt::write(argv[1], fonts, error)) {
        std::fprintf(stderr, "make-gump-art: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
