// The three decoders over arbitrary coded data: the first 60 bytes are the sample header, the rest
// its data. Every encoding decodes the data to its end, resets and decodes again, within bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/archives/AudioDecoder.h"
#include "audio/archives/CachedSampleSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < SampleHeader::Size)
        return 0;
    SampleHeader header = SampleHeader::parse(data);
    const std::uint8_t* coded = data + SampleHeader::Size;
    header.dataLength = static_cast<std::uint32_t>(size - SampleHeader::Size);
    std::vector<std::uint8_t> out(4093);
    for (std::uint32_t encoding = 0; encoding < 3; ++encoding) {
        header.encoding = encoding;
        CachedSampleSource source(header, header.dataLength ? coded : nullptr, nullptr);
        if (!source.open())
            continue;
        auto decoder = AudioDecoder::create(&source, static_cast<int>(header.id % 3000));
        if (!decoder)
            continue;
        std::uint32_t bufferSize = 0;
        bool streaming = false;
        decoder->bufferInfo(false, &bufferSize, &streaming);
        for (int pass = 0; pass < 2; ++pass) {
            std::uint32_t produced = 0;
            for (int i = 0; i < 20000; ++i) {
                const std::uint32_t length = 1 + (i * 131u + header.sampleRate) % out.size();
                if (decoder->decode(out.data(), length, &produced) != AudioDecoder::More)
                    break;
            }
            decoder->reset();
            source.reset();
        }
    }
    return 0;
}
