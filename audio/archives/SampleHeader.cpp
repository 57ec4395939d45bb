/*
 * Converts a sample header between its 60 stored bytes and the struct. parse and store use the
 * same offsets, so a layout change must be made in both.
 */
#include "audio/archives/SampleHeader.h"

#include "core/detail/LittleEndian.h"

#include <cstring>

SampleHeader SampleHeader::parse(const std::uint8_t* bytes)
{
    const std::span<const std::uint8_t> in(bytes, Size);
    SampleHeader header;
    header.id = detail::loadU32(in, 0);
    std::memcpy(header.name, bytes + 4, NameSize);
    // Overwrites the last stored byte, so a name keeps at most 35 characters.
    header.name[NameSize - 1] = '\0';
    header.dataLength = detail::loadU32(in, 40);
    header.sampleRate = detail::loadU32(in, 44);
    header.bitsPerSample = detail::loadU32(in, 48);
    header.channels = detail::loadU32(in, 52);
    header.encoding = detail::loadU32(in, 56);
    return header;
}

void SampleHeader::store(std::uint8_t* bytes) const
{
    const auto put = [bytes](int at, std::uint32_t value) {
        // Lowest byte first: 22050, or 0x5622, is stored as 22 56 00 00.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, id);
    std::memcpy(bytes + 4, name, NameSize);
    put(40, dataLength);
    put(44, sampleRate);
    put(48, bitsPerSample);
    put(52, channels);
    put(56, encoding);
}
