#include "core/ProcessSaveRecord.h"

#include "core/SaveStream.h"

#include <cstring>

namespace {

constexpr int WordCount = ProcessSaveRecord::ItemCount - 1;   // every item but the name

} // namespace

int ProcessSaveRecord::write(std::FILE* file) const
{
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
        if (!SaveStream::writeU32(words[i], file))
            return i;
    }
    if (SaveStream::write(name, NameSize, 1, file) != 1)
        return WordCount;
    return ItemCount;
}

int ProcessSaveRecord::read(std::FILE* file)
{
    std::uint32_t words[WordCount] = {};
    int items = 0;
    while (items < WordCount && SaveStream::readU32(words[items], file))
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
    if (SaveStream::read(stored, NameSize, 1, file) != 1)
        return WordCount;
    std::memcpy(name, stored, NameSize);
    name[NameSize - 1] = '\0';
    return ItemCount;
}
