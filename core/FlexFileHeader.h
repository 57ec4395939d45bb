#pragma once

#include <array>
#include <cstdint>
#include <span>

// The 128 bytes at the start of a .flx archive, field by field (32-bit little-endian integers).
// The defaults are those of a new archive object: title 76 bytes of 0x1A, entryCount -1,
// version 2, everything else 0.
struct FlexFileHeader {
    static constexpr int Size = 128;
    static constexpr int TitleSize = 76;
    // Byte positions of the fields in the file.
    static constexpr int EntryCountOffset = 80;
    static constexpr int VersionOffset = 84;
    static constexpr int SavedEndOffset = 88;
    static constexpr int DataEndOffset = 92;
    static constexpr int ChecksumOffset = 96;
    static constexpr int UserValueOffset = 100;
    static constexpr int AlignmentOffset = 104;
    // Each entry's pair {offset, size} lies at TableOffset + 8 × index.
    static constexpr int TableOffset = 128;
    static constexpr int EntryPairSize = 8;

    FlexFileHeader();

    // Reads the fields of the first Size bytes; nothing is checked here.
    static FlexFileHeader decode(std::span<const std::uint8_t, Size> bytes);
    void encode(std::span<std::uint8_t, Size> bytes) const;

    std::array<char, TitleSize> title;
    std::uint32_t reserved1 = 0;        // bytes 76-79
    std::int32_t entryCount = -1;       // fixed when the archive is created
    std::int32_t version = 2;
    std::int32_t savedEnd = 0;          // the length the file was cut to when last closed
    std::int32_t dataEnd = 0;           // aligned end of the data that lies last; appends start here
    std::int32_t checksum = 0;          // sum of the signed bytes after the header
    std::int32_t userValue = 0;         // the archive owner's
    std::int32_t alignment = 0;         // every entry's data starts at a multiple of it
    std::array<std::uint8_t, 20> reserved2{};  // bytes 108-127, kept as read
};
