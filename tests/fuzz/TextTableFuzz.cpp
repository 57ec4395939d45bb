// The text key table reader over arbitrary bytes: it must refuse or read within the bytes, and a
// table it takes answers lookups within its buckets.

#include <cstddef>
#include <cstdint>

#include "core/HashTableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CrcTable crcs = [] {
        CrcTable table;
        buildCrcTable(table, 0x04C11DB7u);
        return table;
    }();
    HashTableFile table;
    if (table.parse(data, size)) {
        std::int32_t value = 0;
        for (const char* key : {"", "abc", "Hello there.", "\xff\xfe"})
            table.lookup(crcs, key, value);
    }
    return 0;
}
