/*
 * Builds sound headers, records and sample data as byte strings that can be joined into archive
 * entries. Fixed-size records store themselves into a zeroed string of their Size, and variable
 * parts are appended behind them. LsbBitWriter stands apart: it gathers bit fields across calls to
 * put, and bytes hands out a copy of the result.
 */
#include "tools/SoundDataWriter.h"

#include <cstring>

namespace sounddata {

std::string sampleEntry(const SampleHeader& header, const std::string& data)
{
    std::string bytes(SampleHeader::Size, '\0');
    header.store(reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes + data;
}

SampleHeader makeHeader(std::uint32_t id, const char* name, std::uint32_t rate, std::uint32_t bits,
                        std::uint32_t channels, std::uint32_t encoding, std::uint32_t length)
{
    SampleHeader header;
    header.id = id;
    // At most NameSize - 1 characters are copied, so a longer name is cut short.
    std::strncpy(header.name, name, SampleHeader::NameSize - 1);
    header.sampleRate = rate;
    header.bitsPerSample = bits;
    header.channels = channels;
    header.encoding = encoding;
    header.dataLength = length;
    return header;
}

std::string pcmBytes(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (std::int16_t s : samples) {
        bytes.push_back(static_cast<char>(s & 0xFF));
        // The cast to unsigned keeps the shift from spreading the sign. The sample -2 is 0xFFFE
        // and becomes the bytes FE FF.
        bytes.push_back(static_cast<char>((static_cast<std::uint16_t>(s) >> 8) & 0xFF));
    }
    return bytes;
}

std::string categoryBytes(const SfxCategoryRecord& record)
{
    std::string bytes(SfxCategoryRecord::Size, '\0');
    record.store(reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

// The header and each category record are changed as copies. Their counts come from the vectors,
// so whatever count the caller had set is ignored.
std::string templateEntry(SoundTemplateHeader header, const std::vector<TemplateGroup>& groups)
{
    header.groupCount = static_cast<std::uint32_t>(groups.size());
    std::string bytes(SoundTemplateHeader::Size, '\0');
    header.store(reinterpret_cast<std::uint8_t*>(bytes.data()));
    for (const TemplateGroup& group : groups) {
        SfxCategoryRecord record = group.category;
        record.variantCount = static_cast<std::uint32_t>(group.variants.size());
        bytes += categoryBytes(record);
        for (const SoundVariant& variant : group.variants) {
            std::string v(SoundVariant::Size, '\0');
            variant.store(reinterpret_cast<std::uint8_t*>(v.data()));
            bytes += v;
        }
    }
    return bytes;
}

std::string environmentBytes(const SfxEnvironmentRecord& record)
{
    std::string bytes(SfxEnvironmentRecord::Size, '\0');
    record.store(reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

// Lowest byte first: 0x01020304 becomes 04 03 02 01.
std::string u32Bytes(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Takes the lowest bits of value, at most 32, and fields may cross byte borders. After put(5, 3)
// and put(1, 2) the first byte is 5 + 8 = 13.
void LsbBitWriter::put(std::uint32_t value, int bits)
{
    for (int i = 0; i < bits; ++i) {
        // A new zero byte is begun before the first bit and whenever the last byte is full. Bits
        // are only ever set by OR, so the byte must start at zero.
        if (used_ == 0 || used_ == 8) {
            out_.push_back(0);
            used_ = 0;
        }
        out_.back() = static_cast<std::uint8_t>(out_.back() | (((value >> i) & 1u) << used_));
        ++used_;
    }
}

std::string LsbBitWriter::bytes() const
{
    return std::string(out_.begin(), out_.end());
}

} // namespace sounddata
