/*
 * Copies stored bytes straight from the sample source to the output and reports how decoding
 * stands.
 */
#include "audio/archives/PcmDecoder.h"

#include "audio/archives/SampleSource.h"

#include <algorithm>

int PcmDecoder::decode(std::uint8_t* destination, std::uint32_t length, std::uint32_t* produced)
{
    const std::uint32_t got = source_->read(length, destination);
    *produced = got;
    if (got == 0)
        return Nothing;
    // Tested after the read, so the call that takes the last bytes already answers Ended.
    if (source_->remaining() == 0)
        return Ended;
    return got == length ? More : Nothing;
}

void PcmDecoder::bufferInfo(bool queryOnly, std::uint32_t* size, bool* streaming)
{
    // A query leaves streaming unwritten.
    if (queryOnly) {
        *size = 0;
        return;
    }
    const std::uint32_t length = source_->dataLength();
    *size = std::min(length, streamBytes());
    *streaming = *size < length;
}
