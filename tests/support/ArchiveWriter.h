#pragma once
// Fixture archives (.flx) for tests, written by the archive class itself, and the cuts and patches
// that turn them into damaged files.

#include "core/FlexFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class ArchiveWriter {
public:
    // An archive of entryCount entries, all empty until set.
    explicit ArchiveWriter(int entryCount);

    ArchiveWriter& alignment(int bytes);
    ArchiveWriter& title(std::string text);
    ArchiveWriter& userValue(std::int32_t value);
    // Entry index gets bytes (empty bytes leave it empty). Entries are written in index order.
    ArchiveWriter& entry(int index, std::string bytes);
    // Entries are placed with mode (AllocAtEnd unless set).
    ArchiveWriter& mode(FlexAllocMode placement);
    // Closes with closeArchive, so the header holds the checksum.
    ArchiveWriter& withChecksum();

    // Creates the archive at path, replacing a file there; false when the archive class failed.
    bool writeTo(const std::string& path) const;
    // The archive file's bytes (written through a temporary folder). Empty on failure.
    std::string bytes() const;

private:
    int count;
    int align = 1;
    std::string titleText;
    bool hasTitle = false;
    std::int32_t user = 0;
    FlexAllocMode placement = AllocAtEnd;
    bool checksum = false;
    std::vector<std::string> entries;
};

// Archives with every entry given, in index order.
std::string archiveBytes(const std::vector<std::string>& entries, int alignment = 1);

// Damage helpers over archive bytes.
std::string cutBytes(const std::string& bytes, std::size_t length);
// Overwrites the 32-bit little-endian value at offset (the bytes grow with zeros to hold it).
std::string patchLong(std::string bytes, std::size_t offset, std::int32_t value);
std::int32_t readLongAt(const std::string& bytes, std::size_t offset);
// Byte position of entry index's pair, and of its size field.
std::size_t entryPairOffset(int index);
std::size_t entrySizeOffset(int index);

} // namespace testsupport
