/*
 * Builds the bytes of a hash-table file in memory, then puts them on disk in one go. It uses the
 * same hashString and crc32 as the reader, so changing either function makes existing files
 * unreadable by key.
 */
#include "core/HashTableWriter.h"

#include "core/HashTableFile.h"
#include "core/detail/LittleEndian.h"

#include <cstdio>

std::vector<std::uint8_t> HashTableWriter::fileBytes(const std::vector<Pair>& pairs, std::uint32_t buckets)
{
    // hashString answers 0 for no buckets, so list 0 has to exist.
    if (buckets < 1)
        buckets = 1;
    CrcTable crcs;
    buildCrcTable(crcs, 0x04C11DB7u);
    std::vector<std::vector<HashTableEntry>> lists(buckets);
    for (const Pair& pair : pairs) {
        const std::uint32_t b = hashString(pair.first.c_str(), buckets);
        // Appending keeps the given order within a bucket; of two pairs with the same key, lookup
        // finds the earlier.
        lists[b].push_back({static_cast<std::int32_t>(b), crc32(pair.first.c_str(), pair.first.size() + 1, crcs),
                            pair.second});
    }
    std::vector<std::uint8_t> bytes;
    auto put = [&bytes](std::uint32_t v) {
        // Lowest byte first: 0x04C11DB7 becomes B7 1D C1 04.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(buckets);
    for (const auto& list : lists) {
        put(static_cast<std::uint32_t>(list.size()));
        for (const HashTableEntry& entry : list) {
            put(static_cast<std::uint32_t>(entry.bucket));
            put(entry.crc);
            put(static_cast<std::uint32_t>(entry.value));
        }
    }
    return bytes;
}

bool HashTableWriter::write(const std::string& path, const std::vector<Pair>& pairs, std::uint32_t buckets)
{
    const std::vector<std::uint8_t> bytes = fileBytes(pairs, buckets);
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed in every case and errors in flushing buffered
    // bytes are noticed. The rename runs only after a complete write, so a failed write leaves
    // path as it was.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
