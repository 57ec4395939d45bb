/*
 * Loads a prepared table of key checksums and looks numbers up in it by text key. load reads the
 * whole file and passes it to parse, which replaces the buckets only when everything fits. lookup
 * then needs a CRC table built with the polynomial the file was written with, otherwise keys that
 * are present are not found.
 */
#include "core/HashTableFile.h"

#include "core/CrashBox.h"
#include "core/detail/LittleEndian.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

void buildCrcTable(CrcTable& table, std::uint32_t polynomial)
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        // The index byte starts in the top bits because crc32 shifts its value out from the top.
        std::uint32_t v = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 0x80000000u) ? (v << 1) ^ polynomial : v << 1;
        table[i] = v;
    }
}

std::uint32_t crc32(const void* bytes, std::size_t length, const CrcTable& table)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t v = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        v = (v << 8) ^ table[((v >> 24) ^ p[i]) & 0xFF];
    // For length 0 the loop does not run and the answer is 0.
    return ~v;
}

std::uint32_t hashString(const char* text, std::uint32_t buckets)
{
    if (buckets < 1)
        return 0;
    std::uint32_t h = 0;
    // The product is taken in 64 bits because h * 64 can pass 32 bits when there are many buckets.
    // Example: "ab" over 10 buckets gives 97 % 10 = 7, then (98 + 7 * 64) % 10 = 6.
    for (const char* c = text; *c; ++c)
        h = static_cast<std::uint32_t>((static_cast<std::uint8_t>(*c) + std::uint64_t{h} * 64u) % buckets);
    return h;
}

bool HashTableFile::load(const std::string& path)
{
    buckets_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::printf("\nERROR: Couldn't open hash table datafile %s\n", path.c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!parse(bytes.data(), bytes.size())) {
        logMessage("The hash table %s is damaged.", path.c_str());
        return false;
    }
    return true;
}

bool HashTableFile::parse(const std::uint8_t* data, std::size_t size)
{
    buckets_.clear();
    if (size < 4)
        return false;
    const std::int32_t count = detail::loadI32(data);
    std::size_t at = 4;
    // Every bucket takes at least its own count word.
    if (count < 0 || static_cast<std::size_t>(count) > (size - at) / 4)
        return false;
    // Filled apart from buckets_, so that a refusal halfway leaves the table empty and not partly
    // read.
    std::vector<std::vector<HashTableEntry>> buckets(static_cast<std::size_t>(count));
    for (auto& bucket : buckets) {
        if (size - at < 4)
            return false;
        const std::int32_t n = detail::loadI32(data + at);
        at += 4;
        // Dividing the remaining bytes avoids an overflow of n * 12, and bounds the allocation by
        // the file's size: 30 bytes left allow at most 2 entries.
        if (n < 0 || static_cast<std::size_t>(n) > (size - at) / 12)
            return false;
        bucket.resize(static_cast<std::size_t>(n));
        for (HashTableEntry& entry : bucket) {
            entry.bucket = detail::loadI32(data + at);
            entry.crc = detail::loadU32(data + at + 4);
            entry.value = detail::loadI32(data + at + 8);
            at += 12;
        }
    }
    buckets_ = std::move(buckets);
    return true;
}

bool HashTableFile::lookup(const CrcTable& crcs, const char* key, std::int32_t& value) const
{
    if (buckets_.empty() || !key)
        return false;
    // Always below bucketCount(), so it is a valid index once the table is known not to be empty.
    const std::uint32_t b = hashString(key, bucketCount());
    const std::uint32_t c = crc32(key, std::strlen(key) + 1, crcs);
    for (const HashTableEntry& entry : buckets_[b]) {
        if (entry.bucket == static_cast<std::int32_t>(b) && entry.crc == c) {
            value = entry.value;
            return true;
        }
    }
    return false;
}
