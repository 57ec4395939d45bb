#pragma once
// The items a pool file holds (nonfixed.N: the unplaced list's head, then the full pool's image),
// one line an item, in words that do not depend on where its record and property blocks lie in the
// pool: its type, place, orientation, flags (without its fast-area slot), appearance, tag, every
// property (but the link to its contents), and the container it lies in. Two pool files that hold
// the same items list the same lines, however the records were laid out.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

class ItemPoolListing {
public:
    // The lines of the file's items, sorted, and when asked each item's line by its record's offset
    // in the pool; false with why when the file does not read as a pool file. The items are those of
    // the map's lists and their contents, and the records at held (offsets the handle table holds,
    // which may lie on no list).
    static bool list(std::span<const std::uint8_t> file, std::vector<std::string>& lines, std::string& why,
                     std::map<std::uint32_t, std::string>* byOffset = nullptr,
                     const std::vector<std::uint32_t>& held = {});
};
