#pragma once
// Writers of the sound archives' records and sample entries, and the bit writer of the speech
// codec's streams; shared by the sample data builder and the tests' fixtures.

#include "audio/archives/SampleHeader.h"
#include "audio/archives/SoundRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sounddata {

// A sample entry: the stored header followed by data. The header is written as given.
std::string sampleEntry(const SampleHeader& header, const std::string& data);
// A header with the name, rate, bits, channels and encoding, and data length = length.
SampleHeader makeHeader(std::uint32_t id, const char* name, std::uint32_t rate, std::uint32_t bits,
                        std::uint32_t channels, std::uint32_t encoding, std::uint32_t length);
// 16-bit little-endian bytes of samples.
std::string pcmBytes(const std::vector<std::int16_t>& samples);

std::string categoryBytes(const SfxCategoryRecord& record);
// One template entry: its header (groupCount set from groups) and each group's record (its
// count set from its variants) followed by the variants.
struct TemplateGroup {
    SfxCategoryRecord category;
    std::vector<SoundVariant> variants;
};
std::string templateEntry(SoundTemplateHeader header, const std::vector<TemplateGroup>& groups);
std::string environmentBytes(const SfxEnvironmentRecord& record);
std::string u32Bytes(std::uint32_t value);

// Writes fields least significant bit first, as the speech codec reads them.
class LsbBitWriter {
public:
    void put(std::uint32_t value, int bits);
    // The bytes so far, the last one padded with zero bits.
    std::string bytes() const;

private:
    std::vector<std::uint8_t> out_;
    int used_ = 0;  // bits used in the last byte
};

} // namespace sounddata
