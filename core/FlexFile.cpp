/*
 * Keeps numbered entries of varying size in one archive file, with the table of their places held
 * both in memory and on disk. Opening either checks an existing file and takes over its table or
 * writes an empty one. Writes that need a new place go through allocateSpace, which picks it,
 * updates the data end and stores the pair before the caller writes the bytes. A view of the
 * entries sorted by offset is built on first use and kept in step by setEntry. The saved end
 * changes only on opening and closing, so a differing data end tells close to update the file.
 */
#include "core/FlexFile.h"

#include "core/detail/LittleEndian.h"
#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace flexfile {

// Offsets are stored as signed 32-bit numbers, so sums are worked out in 64 bits and compared with
// this limit before they are narrowed.
constexpr std::int64_t MaxPosition = std::numeric_limits<std::int32_t>::max();
constexpr FlexEntry NoEntry{-1, -1};

// Entry 3 has its pair at byte 128 + 3 * 8 = 152.
std::int64_t pairPosition(int index)
{
    return FlexFileHeader::TableOffset + static_cast<std::int64_t>(index) * FlexFileHeader::EntryPairSize;
}

} // namespace flexfile

FlexFile::FlexFile() = default;

FlexFile::FlexFile(const char* path, win::DWORD access, std::int32_t entryCount, std::int32_t alignment)
{
    open(path, access, entryCount, alignment);
}

FlexFile::~FlexFile()
{
    // The closing work has to be done here: once this destructor ends, the File base can no longer
    // reach the override that writes the header and fits the length.
    FlexFile::close();
}

std::int64_t FlexFile::alignUp(std::int64_t position) const
{
    // A header alignment of 0 or less counts as 1, which keeps the remainder below from dividing
    // by zero. With alignment 16, position 130 has 2 over and becomes 144.
    const std::int64_t alignment = std::max<std::int64_t>(header.alignment, 1);
    const std::int64_t over = position % alignment;
    return over == 0 ? position : position + (alignment - over);
}

// File::close is called rather than this class's close, which could write a header into the
// refused file or change its length. The reason outlasts the closing, until the next open clears
// it.
bool FlexFile::refuse(const char* path, const std::string& reason)
{
    logMessage("Archive %s refused: %s", path, reason.c_str());
    refusal_ = reason;
    File::close();
    closeTables();
    header = FlexFileHeader();
    return false;
}

bool FlexFile::open(const char* path, win::DWORD access, std::int32_t entryCount, std::int32_t alignment)
{
    // The old archive is closed while the header and table still belong to it, since close writes
    // from them.
    if (isOpen())
        close();
    closeTables();
    refusal_.clear();
    if (!path)
        return false;
    if (fileExists(path))
        return openExisting(path, access);
    return create(path, access, entryCount, alignment);
}

bool FlexFile::openExisting(const char* path, win::DWORD access)
{
    if (!File::open(path, access, 0, win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL))
        return false;
    const std::uint32_t length = size();
    std::uint8_t head[FlexFileHeader::Size];
    if (read(head, sizeof head, 0) != sizeof head)
        return refuse(path, "header shorter than 128 bytes");
    const FlexFileHeader decoded = FlexFileHeader::decode(std::span<const std::uint8_t, FlexFileHeader::Size>(head));
    if (const std::string reason = FlexTable::checkHeader(decoded, length); !reason.empty())
        return refuse(path, reason);

    // The header and table together; checkHeader bounded them by the file's length.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(FlexTable::tableEnd(decoded.entryCount)));
    std::memcpy(bytes.data(), head, sizeof head);
    const auto tableBytes = static_cast<std::uint32_t>(bytes.size() - sizeof head);
    if (read(bytes.data() + sizeof head, tableBytes, FlexFileHeader::TableOffset) != tableBytes)
        return refuse(path, "entry table cut short");
    FlexTable table;
    if (!table.parse(bytes, length))
        return refuse(path, table.getFailure());
    // The members are taken over only after parse has succeeded, so a refused file's header never
    // reaches them.
    header = table.getHeader();
    entries = table.takeEntries();
    if (const int cut = table.getInterrupted(); cut >= 0) {
        // Its bytes stay in the file below the data end; the table no longer names them, so that a
        // later close, which grows the file to its data end, cannot make them whole.
        FileProblems::report(path, "is damaged: " + table.getInterruption() + "; the entry reads as empty");
        if (getDesiredAccess() & win::GENERIC_WRITE)
            setEntry(cut, FlexEntry{});
    }
    return true;
}

bool FlexFile::create(const char* path, win::DWORD access, std::int32_t entryCount, std::int32_t alignment)
{
    const std::uint64_t tableEnd = FlexTable::tableEnd(entryCount);
    // The new file is opened for reading and writing whatever access was asked for, so read access
    // alone is turned down before anything is created.
    if (entryCount < 0 || tableEnd == 0 || alignment < 1 || access == win::GENERIC_READ)
        return false;
    if (!File::open(path, win::GENERIC_READ | win::GENERIC_WRITE, 0, win::CREATE_ALWAYS, win::FILE_ATTRIBUTE_NORMAL))
        return false;
    header = FlexFileHeader();
    header.title.fill(' ');
    header.alignment = alignment;
    header.entryCount = entryCount;
    // With 10 entries the table ends at 128 + 80 = 208. At alignment 16 the data end is 208 too;
    // at alignment 128 it is 256, which differs from the saved end, so close will write the header
    // and lengthen the file.
    header.savedEnd = static_cast<std::int32_t>(tableEnd);
    header.dataEnd = static_cast<std::int32_t>(alignUp(header.savedEnd));
    entries.assign(static_cast<std::size_t>(entryCount), FlexEntry{});

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tableEnd), 0);
    header.encode(std::span<std::uint8_t, FlexFileHeader::Size>(bytes.data(), FlexFileHeader::Size));
    // One write puts down the header and a table of zero bytes, which decode as {0, 0} for each
    // entry. On failure File::close is used, so that no header is written to the partial file.
    if (write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0) != bytes.size()) {
        File::close();
        closeTables();
        header = FlexFileHeader();
        return false;
    }
    return true;
}

FlexEntry FlexFile::getEntry(int index) const
{
    return validIndex(index) ? entries[static_cast<std::size_t>(index)] : flexfile::NoEntry;
}

std::int32_t FlexFile::entrySize(int index) const
{
    if (index < 0)
        return -1;
    return validIndex(index) ? entries[static_cast<std::size_t>(index)].size : 0;
}

// Memory is changed before the file, so when the write fails the new pair stays in memory although
// the answer is false. Overlap, alignment and the data end are not looked at here; allocateSpace
// settles them for its callers.
bool FlexFile::setEntry(int index, FlexEntry entry)
{
    if (!validIndex(index) || entry.offset < 0 || entry.size < 0)
        return false;
    entries[static_cast<std::size_t>(index)] = entry;
    // Needs the new offset already stored in entries, since it compares that with the neighbours'
    // offsets.
    moveInView(index);
    std::uint8_t pair[FlexFileHeader::EntryPairSize];
    entry.encode(pair);
    return write(pair, sizeof pair, static_cast<std::int32_t>(flexfile::pairPosition(index))) == sizeof pair;
}

std::int32_t FlexFile::readEntry(int index, void* buffer, std::int32_t count, std::int32_t offsetInEntry)
{
    if (!validIndex(index) || !buffer)
        return 0;
    const FlexEntry entry = entries[static_cast<std::size_t>(index)];
    if (entry.size == 0)
        return 0;
    // The full size is asked for even with an offset: for size 100 and offset 20 this reads up to
    // 100 bytes from byte 20 on, past the entry's end. The buffer must have room for them.
    if (count == -1)
        count = entry.size;
    const std::int64_t position = static_cast<std::int64_t>(entry.offset) + offsetInEntry;
    // A negative position must not reach read, which takes -1 as going on from the current
    // position (see computeChecksum).
    if (count < 0 || position < 0 || position > flexfile::MaxPosition)
        return 0;
    return static_cast<std::int32_t>(read(buffer, static_cast<std::uint32_t>(count), static_cast<std::int32_t>(position)));
}

std::int32_t FlexFile::writeEntry(int index, const void* buffer, std::int32_t count, FlexAllocMode mode)
{
    if (!validIndex(index) || (getDesiredAccess() & (win::GENERIC_READ | win::GENERIC_WRITE)) == 0 || count < 0)
        return 0;
    // An unchanged size keeps the place, and the bytes are rewritten there. Otherwise the new pair
    // is stored before the data, and the old bytes are not carried along. A null buffer with a new
    // size therefore only allocates the space.
    if (count != entries[static_cast<std::size_t>(index)].size
        && allocateSpace(index, count, mode) == flexfile::NoEntry)
        return 0;
    if (count == 0 || !buffer)
        return 0;
    return static_cast<std::int32_t>(
        write(buffer, static_cast<std::uint32_t>(count), entries[static_cast<std::size_t>(index)].offset));
}

std::int32_t FlexFile::writeEntryAt(int index, const void* buffer, std::int32_t count, std::int32_t offsetInEntry,
                                    FlexAllocMode mode)
{
    if (!validIndex(index) || (getDesiredAccess() & (win::GENERIC_READ | win::GENERIC_WRITE)) == 0 || count < 0
        || offsetInEntry < 0)
        return 0;
    const std::int64_t needed = static_cast<std::int64_t>(offsetInEntry) + count;
    if (needed > flexfile::MaxPosition)
        return 0;
    const FlexEntry before = entries[static_cast<std::size_t>(index)];
    // For an entry of 100 bytes, writing 20 at 90 needs 110 and allocates; writing 20 at 50 needs
    // 70 and keeps both place and size. The old pair was copied first because allocateSpace
    // overwrites it.
    if (before.offset == 0 || needed > before.size) {
        const FlexEntry placed = allocateSpace(index, static_cast<std::int32_t>(needed), mode);
        if (placed == flexfile::NoEntry)
            return 0;
        // An entry that moved takes the bytes below offsetInEntry along; the rest is overwritten.
        const std::int32_t kept = std::min(before.size, offsetInEntry);
        // Nothing is copied when the offset stayed the same, or when a needed size of 0 gave {0,
        // 0}. Bytes between the old end and a larger offsetInEntry are not written here.
        if (placed.size > 0 && before.offset != 0 && kept > 0 && placed.offset != before.offset
            && copyRange(before.offset, placed.offset, static_cast<std::uint32_t>(kept), nullptr)
                != static_cast<std::uint32_t>(kept))
            return 0;
    }
    if (count == 0 || !buffer)
        return 0;
    // The offset is read from the table again, as the entry may have moved.
    const std::int64_t position = static_cast<std::int64_t>(entries[static_cast<std::size_t>(index)].offset) + offsetInEntry;
    return static_cast<std::int32_t>(write(buffer, static_cast<std::uint32_t>(count), static_cast<std::int32_t>(position)));
}

// Only the pair changes: no data moves and the data end stays as it is. Negative sizes other than
// -1 are refused by setEntry.
bool FlexFile::setEntrySize(int index, std::int32_t newSize)
{
    if (!validIndex(index))
        return false;
    FlexEntry entry = entries[static_cast<std::size_t>(index)];
    // An entry with no place has no bytes to count: {0, n} would point into the header.
    if (entry.offset == 0 && newSize != 0)
        return false;
    if (newSize == -1) {
        const std::uint32_t position = tell();
        if (position == 0xFFFFFFFFu)
            return false;
        // An entry at 512 with the file position at 600 becomes 88 bytes long.
        const std::int64_t length = static_cast<std::int64_t>(position) - entry.offset;
        if (length < 0 || length > flexfile::MaxPosition)
            return false;
        newSize = static_cast<std::int32_t>(length);
    }
    entry.size = newSize;
    return setEntry(index, entry);
}

bool FlexFile::setTitle(const char* text)
{
    header.title.fill('\x1A');
    const std::size_t length = text ? std::min<std::size_t>(std::strlen(text), FlexFileHeader::TitleSize - 1) : 0;
    // Stops one byte short so that the 0x1A in the last place survives: "abc" is stored as 3
    // letters, 72 zeros and 0x1A.
    for (std::size_t i = 0; i + 1 < header.title.size(); ++i)
        header.title[i] = i < length ? text[i] : '\0';
    return write(header.title.data(), FlexFileHeader::TitleSize, 0) == FlexFileHeader::TitleSize;
}

bool FlexFile::getTitle(char* buffer)
{
    return buffer && read(buffer, FlexFileHeader::TitleSize, 0) == FlexFileHeader::TitleSize;
}

bool FlexFile::setUserValue(std::int32_t value)
{
    // Kept in the header as well as written at its own place, so that a later writeHeader does not
    // put the old value back.
    header.userValue = value;
    return writeLong(static_cast<std::uint32_t>(value), FlexFileHeader::UserValueOffset) == 4;
}

// Reads the file's own bytes, not the header in memory. A null value still lets the caller learn
// whether they could be read.
bool FlexFile::getUserValue(std::int32_t* value)
{
    std::uint8_t bytes[4];
    if (read(bytes, 4, FlexFileHeader::UserValueOffset) != 4)
        return false;
    if (value)
        *value = detail::loadI32(bytes);
    return true;
}

bool FlexFile::writeHeader()
{
    std::uint8_t bytes[FlexFileHeader::Size];
    header.encode(bytes);
    return write(bytes, sizeof bytes, 0) == sizeof bytes;
}

void FlexFile::getHeader(FlexFileHeader* out) const
{
    if (out)
        *out = header;
}

bool FlexFile::resizeEntry(int index, std::int32_t newSize, FlexAllocMode mode)
{
    if (!validIndex(index))
        return false;
    const FlexEntry before = entries[static_cast<std::size_t>(index)];
    if (newSize == -1)
        newSize = before.size;
    if (newSize < 0)
        return false;
    // Size 0 comes back as {0, 0} with the stored pair untouched, so this does not empty an entry.
    const FlexEntry placed = allocateSpace(index, newSize, mode);
    if (placed == flexfile::NoEntry)
        return false;
    const std::int32_t length = std::min(before.size, newSize);
    if (copyRange(before.offset, placed.offset, static_cast<std::uint32_t>(length), nullptr)
        != static_cast<std::uint32_t>(length))
        return false;
    // A grown entry holds all its bytes at once (zeros past the old ones at the end of the file).
    const std::int64_t end = static_cast<std::int64_t>(placed.offset) + placed.size;
    if (placed.size > 0 && end > size()) {
        // The file position is noted and put back around the lengthening, so that the caller's
        // place in the file is kept.
        const std::uint32_t position = tell();
        const bool grown = truncate(static_cast<std::int32_t>(end));
        seek(static_cast<std::int32_t>(position), 0);
        return grown;
    }
    return true;
}

FlexEntry FlexFile::allocateSpace(int index, std::int32_t newSize, FlexAllocMode mode)
{
    // Tested before the index, so size 0 gives {0, 0} even for an index outside the table.
    if (newSize == 0)
        return {0, 0};
    if (!validIndex(index) || newSize < 0)
        return flexfile::NoEntry;
    ensureView();
    const FlexEntry current = entries[static_cast<std::size_t>(index)];
    const std::int64_t currentEnd = static_cast<std::int64_t>(current.offset) + current.size;
    const int position = viewPosition[static_cast<std::size_t>(index)];
    // Last means last in the view, by offset, not the highest index.
    const bool last = position == static_cast<int>(view.size()) - 1;
    const bool empty = current.size == 0;
    // Appends go to the aligned data end (the data end is aligned in every sound archive).
    const std::int64_t atEnd = alignUp(header.dataEnd);

    std::int64_t place = 0;
    switch (mode) {
    case AllocInPlace:
        if (empty) {
            place = atEnd;
        } else if (newSize == current.size) {
            return current;
        } else if (newSize < current.size || last) {
            place = current.offset;
        } else {
            // The comparison is strict: an entry at 256 with the next at 320 may grow to 63 bytes
            // where it is, while 64 sends it to the data end. An empty neighbour that still has an
            // offset limits it too.
            const FlexEntry& next = entries[static_cast<std::size_t>(view[static_cast<std::size_t>(position) + 1])];
            place = next.offset > static_cast<std::int64_t>(current.offset) + newSize ? current.offset : atEnd;
        }
        break;
    case AllocAtEnd:
        if (last && !empty) {
            if (newSize == current.size)
                return current;
            place = current.offset;
        } else {
            place = atEnd;
        }
        break;
    default: {
        // Walks the data by ascending offset, with pos at the end of the data last passed,
        // starting behind the table. For 50 bytes and gaps of 100, 40 and 60, first fit takes the
        // 100; best fit takes the 60, with 10 left over.
        const bool firstFit = mode == AllocFirstFit;
        std::int64_t pos = FlexFileHeader::TableOffset + static_cast<std::int64_t>(entries.size()) * FlexFileHeader::EntryPairSize;
        bool found = false;
        std::int64_t bestWaste = std::numeric_limits<std::int64_t>::max();
        for (const int other : view) {
            // Gaps lie between entries' data; an empty entry's offset bounds none.
            const FlexEntry& e = entries[static_cast<std::size_t>(other)];
            if (e.offset == 0 || e.size == 0)
                continue;
            // Comes out negative when rounding pos up passes the start of the next data.
            std::int64_t gap = e.offset - alignUp(pos);
            // At alignment 16, take this entry at 256 with 20 bytes and the next at 320: the gap
            // is 320 - 288 + 20 = 52 and pos goes back to 256, so 50 bytes stay at 256 with a
            // waste of 2.
            if (pos == currentEnd) {
                // The entry's own space counts as free: the candidate is its own offset.
                gap += current.size;
                pos -= current.size;
            }
            if (gap >= 0 && gap >= newSize) {
                const std::int64_t waste = gap - newSize;
                if (firstFit || waste < bestWaste) {
                    place = alignUp(pos);
                    bestWaste = waste;
                    found = true;
                    if (firstFit || waste == 0)
                        break;
                }
            }
            pos = static_cast<std::int64_t>(e.offset) + e.size;
        }
        // Ending the walk with pos at this entry's own end means that it holds the last data, so
        // it can grow where it is.
        if (!found)
            place = pos == currentEnd ? current.offset : atEnd;
        break;
    }
    }

    // This check and the one on the data end come before the header or table is touched, so a
    // refusal leaves both as they were. Place 0 is ruled out because offset 0 marks an entry
    // without a place.
    if (place <= 0 || place + newSize > flexfile::MaxPosition)
        return flexfile::NoEntry;
    const FlexEntry placed{static_cast<std::int32_t>(place), newSize};
    // The data end stays at or above the end of every entry's data.
    const std::int64_t placedEnd = place + newSize;
    std::int64_t dataEnd = header.dataEnd;
    if (place == atEnd) {
        // With alignment 16 and the data end at 512, 20 more bytes end at 532 and the data end
        // becomes 544.
        dataEnd = alignUp(placedEnd);
    } else if (last) {
        // The entry lay last: the data end follows whichever data now lies last.
        std::int64_t lastEnd = placedEnd;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const FlexEntry& e = entries[i];
            // The entry itself is left out because the table still holds its old pair; its new end
            // is the starting value of lastEnd.
            if (static_cast<int>(i) != index && e.size > 0)
                lastEnd = std::max<std::int64_t>(lastEnd, static_cast<std::int64_t>(e.offset) + e.size);
        }
        dataEnd = alignUp(lastEnd);
    } else {
        dataEnd = std::max<std::int64_t>(dataEnd, alignUp(placedEnd));
    }
    if (dataEnd > flexfile::MaxPosition)
        return flexfile::NoEntry;
    if (dataEnd != header.dataEnd || place == atEnd || last) {
        // The header goes out before the pair, so a data end that grows already covers the new
        // place when the table names it.
        header.dataEnd = static_cast<std::int32_t>(dataEnd);
        writeHeader();
    }
    setEntry(index, placed);
    return placed;
}

bool FlexFile::reserveEntry(int index, std::int32_t n)
{
    if (n < 1)
        return false;
    const std::uint8_t placeholder = 0;
    if (writeEntryAt(index, &placeholder, 1, n - 1, AllocInPlace) != 1)
        return false;
    // For n = 100 and an entry at 512, the single byte lands at 611 and leaves the file position
    // at 612, from which the size comes out as 100. This also shortens a longer entry. No other
    // read or write may come in between.
    setEntrySize(index, -1);
    // Storing the size wrote to the table, so the seek has to come last.
    seekToEntry(index);
    return true;
}

std::int32_t FlexFile::computeChecksum()
{
    // Tries 65000 bytes, then 1000 fewer each time memory is refused, down to 1000. The sum does
    // not depend on the buffer's size.
    std::uint32_t bufferSize = 65000;
    std::unique_ptr<std::int8_t[]> buffer;
    while (bufferSize >= 1000) {
        buffer.reset(new (std::nothrow) std::int8_t[bufferSize]);
        if (buffer)
            break;
        bufferSize -= 1000;
    }
    if (!buffer)
        return -1;
    std::uint32_t total = 0;
    std::int32_t position = FlexFileHeader::Size;
    for (;;) {
        const std::uint32_t got = read(buffer.get(), bufferSize, position);
        if (got == 0)
            break;
        // Unsigned addition wraps without undefined behaviour. A byte 0xFF counts as -1, so 0x01
        // and 0xFF add up to 0.
        for (std::uint32_t i = 0; i < got; ++i)
            total += static_cast<std::uint32_t>(static_cast<std::int32_t>(buffer[i]));
        // Later reads go on where the one before ended.
        position = -1;
    }
    return static_cast<std::int32_t>(total);
}

// Changes only the header in memory; writeHeader has to follow for the file to hold the sum.
void FlexFile::updateChecksum()
{
    header.checksum = computeChecksum();
}

bool FlexFile::verifyChecksum(std::int32_t* value)
{
    const std::int32_t sum = computeChecksum();
    if (value)
        *value = sum;
    // The header's sum dates from opening or the last updateChecksum, so data written since then
    // can make this false in an undamaged archive.
    return sum == header.checksum;
}

void FlexFile::fitLength(bool dataEndMoved)
{
    // A moved data end sets the length either way, cutting off what lies beyond it or lengthening
    // the file. When it has not moved, a longer file keeps its extra bytes.
    if (dataEndMoved)
        truncate(header.dataEnd);
    else if ((getDesiredAccess() & win::GENERIC_WRITE) && size() < static_cast<std::uint32_t>(header.dataEnd))
        truncate(header.dataEnd); // a crash before the data was written, or an aligned end not reached
}

void FlexFile::closeArchive()
{
    if (isOpen()) {
        const bool moved = header.dataEnd != header.savedEnd;
        // The order matters: the length is settled first so that the sum covers the final bytes,
        // and the header is written last so that it holds the sum. With the saved end brought
        // level here, close does not write the header again.
        header.savedEnd = header.dataEnd;
        fitLength(moved);
        // Kept up to date whatever changed, sizes or bytes in place.
        if (getDesiredAccess() & win::GENERIC_WRITE) {
            updateChecksum();
            writeHeader();
        }
    }
    close();
}

// Does not compute the checksum anew, as closeArchive does. On an archive already closed the
// header and length steps are skipped, so the destructor can call it after an explicit close.
void FlexFile::close()
{
    if (isOpen()) {
        const bool moved = header.dataEnd != header.savedEnd;
        if (moved) {
            header.savedEnd = header.dataEnd;
            writeHeader();
        }
        fitLength(moved);
    }
    File::close();
    closeTables();
}

bool FlexFile::seekToEntry(int index)
{
    if (!validIndex(index))
        return false;
    const std::int32_t offset = entries[static_cast<std::size_t>(index)].offset;
    // An entry without a place has offset 0, which leads to the start of the file.
    return seek(offset, 0) == static_cast<std::uint32_t>(offset);
}

void FlexFile::getEntryPresence(std::uint8_t* flags, int first, int last)
{
    if (!flags)
        return;
    if (last == -1)
        last = getEntryCount();
    for (int i = first; i < last; ++i) {
        std::uint8_t present = 0;
        if (validIndex(i)) {
            std::uint8_t pair[FlexFileHeader::EntryPairSize];
            // Bytes 4 to 7 of the pair are the size, so one non-zero byte among them is enough. A
            // failed read counts as empty.
            if (read(pair, sizeof pair, static_cast<std::int32_t>(flexfile::pairPosition(i))) == sizeof pair)
                present = (pair[4] | pair[5] | pair[6] | pair[7]) != 0;
        }
        flags[i - first] = present;
    }
}

// A binary search over the view, which relies on the entries' data not overlapping. An entry at
// 256 with 20 bytes covers 256 to 275; for 276 the search moves on to higher offsets.
int FlexFile::findEntryAt(std::int64_t position)
{
    ensureView();
    std::size_t lo = 0;
    std::size_t hi = view.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const FlexEntry& e = entries[static_cast<std::size_t>(view[mid])];
        if (position < e.offset)
            hi = mid;
        else if (position - e.offset < e.size)
            return view[mid];
        else
            lo = mid + 1;
    }
    return -1;
}

bool FlexFile::checkConsistency()
{
    ensureView();
    const std::int64_t length = size();
    bool consistent = true;
    const FlexEntry* previous = nullptr;
    for (const int index : view) {
        const FlexEntry& e = entries[static_cast<std::size_t>(index)];
        if (e.size == 0)
            continue;
        const std::int64_t end = static_cast<std::int64_t>(e.offset) + e.size;
        if (end > length || alignUp(e.offset) != e.offset)
            consistent = false;
        // Comparing neighbours is enough because the view is ordered by offset. Data that touches
        // passes: 64 bytes at 256 may be followed by an entry at 320.
        if (previous && static_cast<std::int64_t>(previous->offset) + previous->size > e.offset)
            consistent = false;
        previous = &e;
    }
    releaseView();
    return consistent;
}

bool FlexFile::copyEntryTo(int index, FlexFile* destination, int destinationIndex)
{
    if (!validIndex(index) || !destination)
        return false;
    if (destinationIndex == -1)
        destinationIndex = index;
    // Taken by value, since the destination may be this same archive, whose table allocateSpace
    // changes.
    const FlexEntry entry = entries[static_cast<std::size_t>(index)];
    if (entry.size == 0)
        return destination->setEntry(destinationIndex, entry);
    const FlexEntry placed = destination->allocateSpace(destinationIndex, entry.size, AllocBestFit);
    if (placed == flexfile::NoEntry)
        return false;
    const auto length = static_cast<std::uint32_t>(entry.size);
    // The destination does the copying, with this archive as the source; calls that copy within
    // one file pass a null source.
    if (destination->copyRange(entry.offset, placed.offset, length, this) != length)
        return false;
    destination->flush();
    return true;
}

void FlexFile::ensureView()
{
    // Matching sizes are the only sign that the view is up to date, so a changed offset has to go
    // through moveInView, or the view has to be dropped.
    if (view.size() == entries.size() && viewPosition.size() == entries.size())
        return;
    view.resize(entries.size());
    for (std::size_t i = 0; i < view.size(); ++i)
        view[i] = static_cast<int>(i);
    std::stable_sort(view.begin(), view.end(), [this](int a, int b) {
        return entries[static_cast<std::size_t>(a)].offset < entries[static_cast<std::size_t>(b)].offset;
    });
    // The inverse of view: offsets {300, 0, 200} give view {1, 2, 0} and viewPosition {2, 0, 1}.
    viewPosition.resize(entries.size());
    for (std::size_t i = 0; i < view.size(); ++i)
        viewPosition[static_cast<std::size_t>(view[i])] = static_cast<int>(i);
}

void FlexFile::releaseView()
{
    view.clear();
    viewPosition.clear();
}

void FlexFile::moveInView(int index)
{
    // Only one entry moved: shifting it past its neighbours gives what a stable sort would.
    if (view.size() != entries.size() || entries.empty())
        return;
    const std::int32_t offset = entries[static_cast<std::size_t>(index)].offset;
    auto at = static_cast<std::size_t>(viewPosition[static_cast<std::size_t>(index)]);
    // Both arrays change together, so that view[viewPosition[i]] == i holds after each step.
    const auto swapWith = [&](std::size_t other) {
        std::swap(view[at], view[other]);
        viewPosition[static_cast<std::size_t>(view[at])] = static_cast<int>(at);
        viewPosition[static_cast<std::size_t>(view[other])] = static_cast<int>(other);
        at = other;
    };
    // If entry 1 in a view {1, 2, 0} with offsets {300, 0, 200} moves to 250, it passes entry 2
    // and stops before entry 0, giving {2, 1, 0}. The strict comparisons stop it beside an equal
    // offset.
    while (at + 1 < view.size() && entries[static_cast<std::size_t>(view[at + 1])].offset < offset)
        swapWith(at + 1);
    while (at > 0 && entries[static_cast<std::size_t>(view[at - 1])].offset > offset)
        swapWith(at - 1);
}

// Without entries validIndex fails for every index, so a closed archive has no entry to use. The
// view must go too, or a later table of the same size would pass ensureView's test with the old
// order.
void FlexFile::closeTables()
{
    entries.clear();
    releaseView();
}
