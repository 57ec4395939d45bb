/*
 * Collects the settings and entries of a fixture archive in memory and writes them out through
 * FlexFile in one go. The chained setters only store values; no file is touched until writeTo,
 * which bytes calls on a temporary path to get the result as a string. The free functions then
 * work on such strings, with the offset helpers giving the positions that patchLong and readLongAt
 * take.
 */
#include "tests/support/ArchiveWriter.h"

#include "tests/support/TempDir.h"

#include "platform/win/FileSystem.h"

#include <utility>

namespace testsupport {

ArchiveWriter::ArchiveWriter(int entryCount) : count(entryCount), entries(entryCount > 0 ? static_cast<std::size_t>(entryCount) : 0)
{
}

ArchiveWriter& ArchiveWriter::alignment(int bytes)
{
    align = bytes;
    return *this;
}

ArchiveWriter& ArchiveWriter::title(std::string text)
{
    titleText = std::move(text);
    // Kept apart from the text, so that an empty title can still be written on purpose.
    hasTitle = true;
    return *this;
}

ArchiveWriter& ArchiveWriter::userValue(std::int32_t value)
{
    user = value;
    return *this;
}

ArchiveWriter& ArchiveWriter::entry(int index, std::string bytes)
{
    // An index outside the count given at construction is ignored without an error; the sign is
    // tested before the cast, which would turn -1 into a huge number.
    if (index >= 0 && static_cast<std::size_t>(index) < entries.size())
        entries[static_cast<std::size_t>(index)] = std::move(bytes);
    return *this;
}

ArchiveWriter& ArchiveWriter::mode(FlexAllocMode newMode)
{
    placement = newMode;
    return *this;
}

ArchiveWriter& ArchiveWriter::withChecksum()
{
    checksum = true;
    return *this;
}

bool ArchiveWriter::writeTo(const std::string& path) const
{
    win::deleteFile(path.c_str());
    FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, count, align);
    if (!archive.isOpen())
        return false;
    bool ok = true;
    // The call stands before "&& ok" here and below, so a failed step does not keep the later ones
    // from running, yet the result stays false.
    if (hasTitle)
        ok = archive.setTitle(titleText.c_str()) && ok;
    // Zero counts as not set, so an explicit userValue(0) makes no call.
    if (user != 0)
        ok = archive.setUserValue(user) && ok;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& data = entries[i];
        if (data.empty())
            continue;
        const auto size = static_cast<std::int32_t>(data.size());
        // A write succeeds only when the returned count equals the entry's full size.
        ok = archive.writeEntry(static_cast<int>(i), data.data(), size, placement) == size && ok;
    }
    if (checksum)
        archive.closeArchive();
    else
        archive.close();
    return ok;
}

std::string ArchiveWriter::bytes() const
{
    TempDir dir;
    const std::string path = dir.file("fixture.flx");
    // The folder object lives until the return value has been built, so the file is still there to
    // be read.
    return writeTo(path) ? readWholeFile(path) : std::string();
}

std::string archiveBytes(const std::vector<std::string>& entries, int alignment)
{
    ArchiveWriter writer(static_cast<int>(entries.size()));
    writer.alignment(alignment);
    for (std::size_t i = 0; i < entries.size(); ++i)
        writer.entry(static_cast<int>(i), entries[i]);
    return writer.bytes();
}

std::string cutBytes(const std::string& bytes, std::size_t length)
{
    // A length past the end returns the whole string.
    return bytes.substr(0, length);
}

std::string patchLong(std::string bytes, std::size_t offset, std::int32_t value)
{
    // Patching at offset 10 of a 12-byte string first grows it to 14.
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4, '\0');
    const auto v = static_cast<std::uint32_t>(value);
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(static_cast<unsigned char>(v >> (8 * i)));
    return bytes;
}

std::int32_t readLongAt(const std::string& bytes, std::size_t offset)
{
    // Too few bytes read as 0, which looks the same as a stored zero.
    if (bytes.size() < offset + 4)
        return 0;
    std::uint32_t v = 0;
    // The cast to unsigned char keeps a byte such as 0x80 from being sign-extended over the higher
    // ones.
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
}

std::size_t entryPairOffset(int index)
{
    return static_cast<std::size_t>(FlexFileHeader::TableOffset) + static_cast<std::size_t>(index) * FlexFileHeader::EntryPairSize;
}

std::size_t entrySizeOffset(int index)
{
    // The size is the second 32-bit value of the pair.
    return entryPairOffset(index) + 4;
}

} // namespace testsupport
