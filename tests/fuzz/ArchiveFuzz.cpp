// The archive reader over arbitrary bytes: a table it accepts lies inside the bytes; the archive
// class opens the same bytes as a file, lists and reads every entry, and places and resizes
// entries without leaving the file's bounds or its own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/FlexFile.h"
#include "core/FlexTable.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

const std::string& scratchPath()
{
    static const std::string path = fuzzScratchPath("archive", ".flx");
    return path;
}

void readEverything(FlexFile& archive)
{
    std::vector<std::uint8_t> buffer;
    const int count = archive.getEntryCount();
    for (int i = 0; i < count; ++i) {
        const FlexEntry entry = archive.getEntry(i);
        buffer.resize(static_cast<std::size_t>(entry.size) + 1);
        if (archive.readEntry(i, buffer.data(), entry.size, 0) > entry.size)
            std::abort();
        archive.findEntryAt(entry.offset);
    }
    std::vector<std::uint8_t> flags(static_cast<std::size_t>(count) + 1);
    archive.getEntryPresence(flags.data(), 0, -1);
    archive.checkConsistency();
    archive.verifyChecksum(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FlexTable table;
    if (table.parse(std::span<const std::uint8_t>(data, size), size)) {
        for (const FlexEntry& entry : table.getEntries()) {
            if (entry.size > 0 && static_cast<std::uint64_t>(entry.offset) + static_cast<std::uint64_t>(entry.size) > size)
                std::abort();
        }
    }

    if (!writeFuzzScratch(scratchPath(), data, size))
        return 0;
    {
        FlexFile archive(scratchPath().c_str(), win::GENERIC_READ, 0, 1);
        if (archive.isOpen() != table.getFailure().empty())
            std::abort();
        if (archive.isOpen())
            readEverything(archive);
    }
    // Writing into archives of huge alignments or data ends far past the file only makes huge
    // sparse files; they are read above.
    if (table.getFailure().empty() && table.getHeader().entryCount > 0 && table.getHeader().alignment <= 4096 &&
        static_cast<std::uint64_t>(table.getHeader().dataEnd) <= size + 65536) {
        FlexFile archive(scratchPath().c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, 1);
        const int count = archive.getEntryCount();
        const std::uint8_t bytes[64] = {1, 2, 3};
        archive.writeEntry(0, bytes, sizeof bytes, AllocBestFit);
        archive.writeEntryAt(count - 1, bytes, 8, 40, AllocFirstFit);
        archive.resizeEntry(count / 2, 3, AllocInPlace);
        archive.resizeEntry(count - 1, 100, AllocAtEnd);
        readEverything(archive);
        archive.closeArchive();
        FlexFile again(scratchPath().c_str(), win::GENERIC_READ, 0, 1);
        if (!again.isOpen())
            std::abort();
        readEverything(again);
    }
    std::remove(scratchPath().c_str());
    return 0;
}
