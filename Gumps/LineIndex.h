#pragma once
// The output of the line breaker: line records in order, with the records each page and each
// column start at. A record is one piece of a line printed with one font.

#include <cstdint>
#include <vector>

struct LineRecord {
    const char* end = nullptr;     // the byte after the piece
    const char* start = nullptr;   // its first byte
    std::int32_t x = 0;
    std::int32_t y = 0;            // the baseline
    std::int32_t font = 0;
};

struct LineIndex {
    std::vector<LineRecord> records;
    std::vector<std::int32_t> pageStarts;     // first record of each page, then the record count
    std::vector<std::int32_t> columnStarts;   // first record of each column, then the record count

    int pageCount() const { return pageStarts.empty() ? 0 : static_cast<int>(pageStarts.size()) - 1; }
    int recordCount() const { return static_cast<int>(records.size()); }
    // The records of page p: [first, last); both 0 for a page that does not exist.
    void pageRange(int page, int& first, int& last) const
    {
        first = last = 0;
        if (page >= 0 && page < pageCount()) {
            first = pageStarts[static_cast<std::size_t>(page)];
            last = pageStarts[static_cast<std::size_t>(page) + 1];
        }
    }
};
