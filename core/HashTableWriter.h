#pragma once
// Writes hash-table data files (see HashTableFile): each key goes to its bucket with the CRC of its
// bytes and terminating zero, in the order given.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class HashTableWriter {
public:
    using Pair = std::pair<std::string, std::int32_t>;

    // The file's bytes for the pairs over buckets buckets (at least 1).
    static std::vector<std::uint8_t> fileBytes(const std::vector<Pair>& pairs, std::uint32_t buckets);
    // Writes them to path through a temporary file; false when it cannot be written.
    static bool write(const std::string& path, const std::vector<Pair>& pairs, std::uint32_t buckets);
};
