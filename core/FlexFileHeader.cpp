/*
 * Converts the 128-byte archive header between its file form and a FlexFileHeader. decode and
 * encode visit the same byte positions, so a field moved in one must move in the other. Decoding
 * and then encoding gives back the same 128 bytes, reserved ones included.
 */
#include "core/FlexFileHeader.h"

#include "core/detail/LittleEndian.h"
#include <algorithm>

namespace {

std::int32_t get32(std::span<const std::uint8_t, FlexFileHeader::Size> bytes, int at)
{
    return detail::loadI32(bytes, static_cast<std::size_t>(at));
}

// at may be at most 124: four bytes are written through a raw pointer, which no longer carries the
// span's length.
void put32(std::span<std::uint8_t, FlexFileHeader::Size> bytes, int at, std::int32_t value)
{
    detail::storeU32(bytes.data() + at, static_cast<std::uint32_t>(value));
}

} // namespace

FlexFileHeader::FlexFileHeader()
{
    // title has no initializer in the class, so without this fill its bytes would be
    // indeterminate.
    title.fill('\x1A');
}

FlexFileHeader FlexFileHeader::decode(std::span<const std::uint8_t, Size> bytes)
{
    // Every default is replaced below: 76 title bytes, 4 reserved, seven 4-byte integers and 20
    // reserved make 128.
    FlexFileHeader header;
    std::copy_n(bytes.begin(), TitleSize, header.title.begin());
    header.reserved1 = static_cast<std::uint32_t>(get32(bytes, 76));
    header.entryCount = get32(bytes, EntryCountOffset);
    header.version = get32(bytes, VersionOffset);
    header.savedEnd = get32(bytes, SavedEndOffset);
    header.dataEnd = get32(bytes, DataEndOffset);
    header.checksum = get32(bytes, ChecksumOffset);
    header.userValue = get32(bytes, UserValueOffset);
    header.alignment = get32(bytes, AlignmentOffset);
    std::copy_n(bytes.begin() + 108, header.reserved2.size(), header.reserved2.begin());
    return header;
}

void FlexFileHeader::encode(std::span<std::uint8_t, Size> bytes) const
{
    std::copy(title.begin(), title.end(), bytes.begin());
    put32(bytes, 76, static_cast<std::int32_t>(reserved1));
    put32(bytes, EntryCountOffset, entryCount);
    put32(bytes, VersionOffset, version);
    put32(bytes, SavedEndOffset, savedEnd);
    put32(bytes, DataEndOffset, dataEnd);
    put32(bytes, ChecksumOffset, checksum);
    put32(bytes, UserValueOffset, userValue);
    put32(bytes, AlignmentOffset, alignment);
    std::copy(reserved2.begin(), reserved2.end(), bytes.begin() + 108);
}
