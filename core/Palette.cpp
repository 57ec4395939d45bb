/*
 * Keeps one palette record in a single heap block, a header followed directly by its entries.
 * Everything that fills the record goes through setSize first, which keeps a block of the right
 * count or replaces it, and pointers from getRecord or entries() are good only until that
 * replacement or free. load checks the file's size and reads it whole before parse decodes it,
 * while save writes the entries alone.
 */
#include "core/Palette.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/File.h"

namespace {

constexpr int MaxEntryCount = 0xFFFF;

// A new record of count cleared entries, or null when no memory could be had.
win::LOGPALETTE* allocateRecord(int count)
{
    // One block holds the header and the entries, so the entries are constructed by hand straight
    // after the header, which is where record->entries() is expected to find them.
    const std::size_t size = sizeof(win::LOGPALETTE) + static_cast<std::size_t>(count) * sizeof(win::PALETTEENTRY);
    void* memory = ::operator new(size, std::nothrow);
    if (!memory)
        return nullptr;
    auto* record = new (memory) win::LOGPALETTE;
    record->palNumEntries = static_cast<std::uint16_t>(count);
    auto* entries = reinterpret_cast<win::PALETTEENTRY*>(static_cast<unsigned char*>(memory) + sizeof(win::LOGPALETTE));
    for (int i = 0; i < count; ++i)
        new (entries + i) win::PALETTEENTRY;
    return record;
}

} // namespace

// The block came from plain operator new with a size of its own, so it must go back through
// operator delete; a delete expression would assume a lone LOGPALETTE.
void Palette::RecordDeleter::operator()(win::LOGPALETTE* record) const
{
    ::operator delete(record);
}

Palette::Palette() = default;

Palette::~Palette() = default;

bool Palette::setSize(int count)
{
    if (count < 0 || count > MaxEntryCount)
        return false;
    // A matching count keeps the old version, colours and flags, so callers that write only some
    // of the bytes inherit the rest.
    if (record && record->palNumEntries == count)
        return true;
    // The old block is released before the new one is requested, so the two never exist together,
    // but a failed allocation leaves no record at all.
    record.reset();
    record.reset(allocateRecord(count));
    return record != nullptr;
}

void Palette::free()
{
    record.reset();
}

bool Palette::copyFrom(const win::LOGPALETTE* other)
{
    if (!other)
        return false;
    if (other == record.get())
        return true;
    if (!setSize(other->palNumEntries))
        return false;
    record->palVersion = other->palVersion;
    std::copy(other->entries(), other->entries() + other->palNumEntries, record->entries());
    return true;
}

bool Palette::setEntries(const win::PALETTEENTRY* source, int count)
{
    if (!source && count > 0)
        return false;
    // When the count changes, setSize frees the old block before the copy, so source may point
    // into this record's own entries only if count equals its present size.
    if (!setSize(count))
        return false;
    std::copy(source, source + count, record->entries());
    return true;
}

bool Palette::setEntriesRgb(const std::uint8_t* triplets, int count)
{
    if (!triplets && count > 0)
        return false;
    if (!setSize(count))
        return false;
    // peFlags is not written: a record kept at the same count holds on to its old flags, and a new
    // one has them cleared.
    win::PALETTEENTRY* target = record->entries();
    for (int i = 0; i < count; ++i) {
        target[i].peRed = triplets[i * 3];
        target[i].peGreen = triplets[i * 3 + 1];
        target[i].peBlue = triplets[i * 3 + 2];
    }
    return true;
}

bool Palette::load(const char* path)
{
    File file;
    if (!file.open(path, win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL))
        return false;
    const std::uint32_t size = file.size();
    if (size != RgbFileSize && size != EntryFileSize && size != RiffFileSize)
        return false;
    std::vector<std::uint8_t> bytes(size);
    // The file is read whole into a separate buffer first, so a short read returns while the
    // record is still untouched.
    if (file.read(bytes.data(), size, 0) != size)
        return false;
    return parse(bytes);
}

bool Palette::parse(std::span<const std::uint8_t> bytes)
{
    // Decoding goes into a local array, so bytes of an unknown size are refused before setSize can
    // replace the record.
    win::PALETTEENTRY read[FileEntryCount];
    const bool rgb = bytes.size() == RgbFileSize;
    if (rgb) {
        for (int i = 0; i < FileEntryCount; ++i) {
            // Components of 0 to 63 are scaled to 8 bits by a shift of 2: 63 becomes 252, not 255,
            // and 32 becomes 128.
            read[i].peRed = static_cast<std::uint8_t>(bytes[i * 3] << 2);
            read[i].peGreen = static_cast<std::uint8_t>(bytes[i * 3 + 1] << 2);
            read[i].peBlue = static_cast<std::uint8_t>(bytes[i * 3 + 2] << 2);
        }
    } else if (bytes.size() == EntryFileSize || bytes.size() == RiffFileSize) {
        // With the header skipped, entry 2 of a 1048-byte file starts at 24 + 2 * 4 = 32; in a
        // 1024-byte file it starts at 8.
        const std::size_t start = bytes.size() == RiffFileSize ? RiffHeaderSize : 0;
        for (int i = 0; i < FileEntryCount; ++i) {
            const std::size_t at = start + static_cast<std::size_t>(i) * 4;
            read[i] = {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
        }
    } else {
        return false;
    }
    if (!setSize(FileEntryCount))
        return false;
    win::PALETTEENTRY* target = record->entries();
    for (int i = 0; i < FileEntryCount; ++i) {
        const std::uint8_t flags = target[i].peFlags;
        target[i] = read[i];
        if (rgb)
            target[i].peFlags = flags;   // the 3-byte form carries no flags
    }
    return true;
}

bool Palette::save(const char* path) const
{
    if (!record)
        return false;
    File file;
    // CREATE_ALWAYS empties an existing file, which is why the missing record is ruled out before
    // the open.
    if (!file.open(path, win::GENERIC_READ | win::GENERIC_WRITE, 0, win::CREATE_ALWAYS, win::FILE_ATTRIBUTE_NORMAL))
        return false;
    // A 256-entry record gives 1024 bytes, the form that parse reads back with its flags.
    std::vector<std::uint8_t> bytes;
    for (const win::PALETTEENTRY& entry : entries())
        bytes.insert(bytes.end(), {entry.peRed, entry.peGreen, entry.peBlue, entry.peFlags});
    const auto size = static_cast<std::uint32_t>(bytes.size());
    return file.write(bytes.data(), size, 0) == size;
}

void Palette::clear()
{
    const std::span<win::PALETTEENTRY> all = entries();
    std::fill(all.begin(), all.end(), win::PALETTEENTRY{});
}

void Palette::setEntry(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const std::span<win::PALETTEENTRY> all = entries();
    // Without a record the span is empty, so every index is refused here and no separate null
    // check is needed.
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        return;
    all[index].peRed = red;
    all[index].peGreen = green;
    all[index].peBlue = blue;
}

void Palette::setEntryValue(int index, std::uint32_t value)
{
    const std::span<win::PALETTEENTRY> all = entries();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        return;
    // The bytes are taken from the low end up: 0x04030201 gives red 1, green 2, blue 3 and flags
    // 4.
    all[index] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::span<win::PALETTEENTRY> Palette::entries()
{
    if (!record)
        return {};
    return {record->entries(), record->palNumEntries};
}

std::span<const win::PALETTEENTRY> Palette::entries() const
{
    if (!record)
        return {};
    return {record->entries(), record->palNumEntries};
}
