#include "core/FlexTable.h"

#include <algorithm>
#include <limits>

namespace flextable {

constexpr std::uint64_t MaxPosition = std::numeric_limits<std::int32_t>::max();

std::string describeEntry(std::size_t index, const FlexEntry& entry)
{
    return "entry " + std::to_string(index) + " {" + std::to_string(entry.offset) + ", " + std::to_string(entry.size) + "}";
}

} // namespace flextable

std::uint64_t FlexTable::tableEnd(std::int32_t entryCount)
{
    if (entryCount < 0)
        return 0;
    const std::uint64_t end = FlexFileHeader::TableOffset
        + static_cast<std::uint64_t>(entryCount) * FlexFileHeader::EntryPairSize;
    return end > flextable::MaxPosition ? 0 : end;
}

std::string FlexTable::checkHeader(const FlexFileHeader& header, std::uint64_t fileLength)
{
    if (fileLength > flextable::MaxPosition)
        return "file of " + std::to_string(fileLength) + " bytes is beyond 32-bit positions";
    if (header.alignment < 1)
        return "alignment " + std::to_string(header.alignment) + " is below 1";
    if (header.entryCount < 0)
        return "entry count " + std::to_string(header.entryCount) + " is negative";
    const std::uint64_t end = tableEnd(header.entryCount);
    if (end == 0 || end > fileLength)
        return "table of " + std::to_string(header.entryCount) + " entries ends beyond the file of "
            + std::to_string(fileLength) + " bytes";
    // A data end beyond the file is what an aligned archive is before closing, or what a crash
    // between an entry's pair and its bytes leaves: parse decides with the entries.
    if (header.dataEnd < 0 || static_cast<std::uint64_t>(header.dataEnd) < end)
        return "data end " + std::to_string(header.dataEnd) + " lies below the end of the table";
    return {};
}

bool FlexTable::fail(std::string reason)
{
    failure = std::move(reason);
    entries.clear();
    interrupted = -1;
    interruption.clear();
    return false;
}

bool FlexTable::parse(std::span<const std::uint8_t> bytes, std::uint64_t fileLength)
{
    entries.clear();
    failure.clear();
    interrupted = -1;
    interruption.clear();
    header = FlexFileHeader();
    if (bytes.size() < FlexFileHeader::Size || fileLength < FlexFileHeader::Size)
        return fail("header shorter than 128 bytes");
    header = FlexFileHeader::decode(bytes.first<FlexFileHeader::Size>());
    if (std::string reason = checkHeader(header, fileLength); !reason.empty())
        return fail(std::move(reason));
    const std::uint64_t end = tableEnd(header.entryCount);
    if (bytes.size() < end)
        return fail("entry table cut short");

    const auto count = static_cast<std::size_t>(header.entryCount);
    entries.resize(count);
    std::int64_t lastEnd = 0;
    // The entry whose data lies last in the file, and the end of the data before it.
    std::size_t last = count;
    std::int64_t endBeforeLast = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = FlexFileHeader::TableOffset + i * FlexFileHeader::EntryPairSize;
        FlexEntry& entry = entries[i];
        entry = FlexEntry::decode(bytes.data() + at);
        if (entry.offset < 0 || entry.size < 0)
            return fail(flextable::describeEntry(i, entry) + " is negative");
        const auto offset = static_cast<std::uint64_t>(entry.offset);
        const std::uint64_t entryEnd = offset + static_cast<std::uint64_t>(entry.size);
        if (entry.size == 0) {
            // Holds no bytes; only an offset in the header or table would mislead placement.
            if (entry.offset != 0 && offset < end)
                return fail(flextable::describeEntry(i, entry) + " lies inside the header or table");
            continue;
        }
        if (offset < end)
            return fail(flextable::describeEntry(i, entry) + " starts inside the header or table");
        // This also bounds a damaged alignment, up to which the data end may lie beyond the file.
        if (entry.offset % header.alignment != 0)
            return fail(flextable::describeEntry(i, entry) + " does not start at a multiple of the alignment "
                        + std::to_string(header.alignment));
        if (entryEnd > flextable::MaxPosition)
            return fail(flextable::describeEntry(i, entry) + " ends beyond 32-bit positions");
        if (last == count || entry.offset >= entries[last].offset) {
            if (last != count)
                endBeforeLast = std::max<std::int64_t>(
                    endBeforeLast, static_cast<std::int64_t>(entries[last].offset) + entries[last].size);
            last = i;
        } else {
            endBeforeLast = std::max<std::int64_t>(endBeforeLast, static_cast<std::int64_t>(entryEnd));
        }
        lastEnd = std::max<std::int64_t>(lastEnd, static_cast<std::int64_t>(entryEnd));
    }
    // Only the entry placed last can have been cut off by a stop between its pair and its bytes;
    // any other ending beyond the file is damage.
    for (std::size_t i = 0; i < count; ++i) {
        const FlexEntry& entry = entries[i];
        if (entry.size == 0 || static_cast<std::uint64_t>(entry.offset) + static_cast<std::uint64_t>(entry.size) <= fileLength)
            continue;
        if (i != last || endBeforeLast > entry.offset)
            return fail(flextable::describeEntry(i, entry) + " ends beyond the file of " + std::to_string(fileLength)
                        + " bytes");
    }
    if (header.dataEnd < lastEnd)
        return fail("data end " + std::to_string(header.dataEnd) + " lies below entry data ending at "
                    + std::to_string(lastEnd));
    // Past the file, the data end reaches no further than its alignment takes the end of the file
    // or of an entry placed there.
    const std::int64_t alignment = header.alignment;
    const std::int64_t reach = std::max<std::int64_t>(static_cast<std::int64_t>(fileLength), lastEnd);
    const std::int64_t alignedReach = (reach + alignment - 1) / alignment * alignment;
    if (header.dataEnd > alignedReach)
        return fail("data end " + std::to_string(header.dataEnd) + " lies beyond the file of "
                    + std::to_string(fileLength) + " bytes");
    if (last != count) {
        const FlexEntry cut = entries[last];
        if (static_cast<std::uint64_t>(cut.offset) + static_cast<std::uint64_t>(cut.size) > fileLength) {
            interrupted = static_cast<int>(last);
            interruption = flextable::describeEntry(last, cut) + " ends beyond the file of "
                + std::to_string(fileLength) + " bytes: its bytes were not all written";
            entries[last] = FlexEntry{};
        }
    }
    return true;
}
