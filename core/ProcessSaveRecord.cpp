#include "core/ProcessSaveRecord.h"

#include <cstring>

namespace {

constexpr int WordCount = ProcessSaveRecord::ItemCount - 1;   // every item but the name

bool writeU32(std::FILE* file, std::uint32_t value)
{
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value),
        static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 24),
    };
    return std::fwrite(bytes, sizeof bytes, 1, file) == 1;
}

bool readU32(std::FILE* file, std::uint32_t& value)
{
    unsigned char bytes[4];
    if (std::fread(bytes, sizeof bytes, 1, file) != 1)
        return false;
    value = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
            (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

} // namespace

int ProcessSaveRecord::write(std::FILE* file) const
{
    if (!file)
        return 0;
    const std::uint32_t words[WordCount] = {
        static_cast<std::uint32_t>(pid),
        static_cast<std::uint32_t>(kind),
        static_cast<std::uint32_t>(sleepCount),
        runLimit,
        runCount,
        static_cast<std::uint32_t>(waiterPid),
        static_cast<std::uint32_t>(waitedForPid),
        runMask,
        flags,
    };
    for (int i = 0; i < WordCount; ++i) {
        if (!writeU32(file, words[i]))
            return i;
    }
    if (std::fwrite(name, NameSize, 1, file) != 1)
        return WordCount;
    return ItemCount;
}

int ProcessSaveRecord::read(std::FILE* file)
{
    if (!file)
        return 0;
    std::uint32_t words[WordCount] = {};
    int items = 0;
    while (items < WordCount && readU32(file, words[items]))
        ++items;

    for (int i = 0; i < items; ++i) {
        const std::uint32_t w = words[i];
        switch (i) {
        case 0: pid = static_cast<std::int32_t>(w); break;
        case 1: kind = static_cast<std::int32_t>(w); break;
        case 2: sleepCount = static_cast<std::int32_t>(w); break;
        case 3: runLimit = w; break;
        case 4: runCount = w; break;
        case 5: waiterPid = static_cast<std::int32_t>(w); break;
        case 6: waitedForPid = static_cast<std::int32_t>(w); break;
        case 7: runMask = w; break;
        default: flags = w; break;
        }
    }
    if (items < WordCount)
        return items;

    char stored[NameSize];
    if (std::fread(stored, NameSize, 1, file) != 1)
        return WordCount;
    std::memcpy(name, stored, NameSize);
    name[NameSize - 1] = '\0';
    return ItemCount;
}
