#pragma once
// What a save and load changes on purpose, named in this one place with the reason (the record that
// does not keep it): the save-and-load seam's checks (SaveRoundTrip) leave these out and nothing
// else.

#include <cstddef>
#include <string>
#include <vector>

class RoundTripExceptions {
public:
    // How a region of the slot file (as SaveFileDiff names it) is compared.
    enum class Comparison {
        Bytes,          // byte for byte, but the changingBytes
        ItemsOfPool,    // a pool file: item by item (ItemPoolListing), wherever its records lie
        RowsByItem,     // the item handle table: by the items its rows hold, whichever rows they are
    };
    static Comparison comparisonOf(const std::string& region);

    // A stretch of a region that a save made right after the load writes otherwise.
    struct Stretch {
        std::size_t offset;
        std::size_t size;
    };
    static std::vector<Stretch> changingBytes(const std::string& region, std::size_t regionSize);

    // The name the region has in a save made after the load (a process record's under the name a
    // loaded process takes); the region's own name otherwise.
    static std::string regionAfterLoad(const std::string& region);

    // Drops from the lines of an aspect of PerceivedState that went (gone) and came (added) across
    // a round trip those that change by design.
    static void dropExpected(const std::string& aspect, std::vector<std::string>& gone, std::vector<std::string>& added);
    // Whether the order of the aspect's lines is part of what a player perceives (the stacking of
    // the windows), not only which lines there are.
    static bool orderMatters(const std::string& aspect);
};
