#pragma once
// The pictures drawn on the sample world's book pages: the parchment backgrounds of the journal's
// sections, the corner marks that turn pages, and the controls (check boxes, radio buttons, the
// slider, the save-slot frame and the save, load and delete buttons).

#include <cstdint>
#include <map>
#include <vector>

class BookArt {
public:
    // Every bitmap by its number.
    static std::map<int, std::vector<std::uint8_t>> bitmaps();
};
