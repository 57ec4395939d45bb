/*
 * Copies a sample out of an archive once, so the archive is not needed after construction. On a
 * missing archive, short entry or failed header read, the constructor returns early and leaves
 * buffer_ empty.
 */
#include "audio/archives/LoadedSampleSource.h"

#include "core/FlexFile.h"

#include <algorithm>

LoadedSampleSource::LoadedSampleSource(FlexFile* archive, int entry)
{
    if (!archive)
        return;
    const FlexEntry info = archive->getEntry(entry);
    if (info.size < SampleHeader::Size)
        return;
    std::uint8_t bytes[SampleHeader::Size];
    if (archive->readEntry(entry, bytes, SampleHeader::Size, 0) != SampleHeader::Size)
        return;
    header_ = SampleHeader::parse(bytes);
    const std::uint32_t length =
        std::min<std::uint32_t>(header_.dataLength, static_cast<std::uint32_t>(info.size - SampleHeader::Size));
    buffer_.resize(length);
    const std::int32_t got =
        length ? archive->readEntry(entry, buffer_.data(), static_cast<std::int32_t>(length), SampleHeader::Size) : 0;
    // A short read shrinks the buffer, so dataLength_ never covers bytes that were not delivered.
    buffer_.resize(got > 0 ? std::min<std::uint32_t>(static_cast<std::uint32_t>(got), length) : 0);
    dataStart_ = buffer_.empty() ? nullptr : buffer_.data();
    dataLength_ = static_cast<std::uint32_t>(buffer_.size());
}
