#pragma once

#include <cstdint>
#include <cstdio>

// The base record every saved process writes first: 136 bytes, little-endian, ten items in this
// order. procType and profileTime are not part of it.
struct ProcessSaveRecord {
    static constexpr int ByteSize = 136;
    static constexpr int ItemCount = 10;
    static constexpr int NameSize = 100;

    std::int32_t pid = -1;
    std::int32_t kind = -1;
    std::int32_t sleepCount = 0;
    std::uint32_t runLimit = 0;
    std::uint32_t runCount = 0;
    std::int32_t waiterPid = -1;
    std::int32_t waitedForPid = -1;
    std::uint32_t runMask = 0xFFFFFFFFu;
    std::uint32_t flags = 0;
    char name[NameSize] = {};

    // Each answers the number of items transferred, in order, stopping at the first that fails.
    // read leaves the fields of the items it did not transfer as they were.
    int write(std::FILE* file) const;
    int read(std::FILE* file);
};
