#pragma once
// A table that maps text keys to 32-bit numbers without storing the keys: per hash bucket, the
// CRC-32 of each key and its number, read from a prepared data file. Two keys of one bucket with
// one CRC cannot be told apart; the first in file order answers.
//
// The data file, little-endian: i32 bucket count N; then per bucket in order: i32 entry count n and
// n entries of three i32 (bucket number, CRC of the key with its terminating zero, value).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using CrcTable = std::array<std::uint32_t, 256>;

// The table of an MSB-first CRC with the polynomial (the game uses 0x04C11DB7).
void buildCrcTable(CrcTable& table, std::uint32_t polynomial);
// From 0xFFFFFFFF, each byte: v = (v << 8) ^ table[(v >> 24) ^ byte]; the complement of the end value.
std::uint32_t crc32(const void* bytes, std::size_t length, const CrcTable& table);
// h = (c + h * 64) mod buckets over the text's bytes, each unsigned; 0 for fewer than 1 bucket.
std::uint32_t hashString(const char* text, std::uint32_t buckets);

struct HashTableEntry {
    std::int32_t bucket = 0;
    std::uint32_t crc = 0;
    std::int32_t value = 0;
};

class HashTableFile {
public:
    // Reads the data file. A file that cannot be opened writes the system's message, naming the
    // file, as a line of standard output; a short file or counts the file cannot hold are refused (logMessage). False, with the
    // table empty, on any failure.
    bool load(const std::string& path);
    // Checks and takes the file's bytes.
    bool parse(const std::uint8_t* data, std::size_t size);
    // The value of the key: its bucket by hashString, then the first entry of that bucket's list
    // with that bucket number and the CRC of the key's bytes and terminating zero.
    bool lookup(const CrcTable& crcs, const char* key, std::int32_t& value) const;

    std::uint32_t bucketCount() const { return static_cast<std::uint32_t>(buckets_.size()); }
    bool empty() const { return buckets_.empty(); }
    void clear() { buckets_.clear(); }

private:
    std::vector<std::vector<HashTableEntry>> buckets_;
};
