/*
 * Reads a sample from an archive entry on demand, holding only the parsed header and a read
 * offset. open parses the header and then uses reset to size the data and rewind; until that
 * succeeds, read and remaining answer 0. Each read continues where the last delivered byte ended.
 */
#include "audio/archives/FlexEntrySampleSource.h"

#include "core/CrashBox.h"
#include "core/FlexFile.h"

#include <algorithm>

FlexEntrySampleSource::FlexEntrySampleSource(FlexFile* archive, int entry) : archive_(archive), entry_(entry) {}

bool FlexEntrySampleSource::open()
{
    open_ = false;
    if (!archive_)
        return false;
    const FlexEntry info = archive_->getEntry(entry_);
    if (info.size < SampleHeader::Size)
        return false;
    std::uint8_t bytes[SampleHeader::Size];
    if (archive_->readEntry(entry_, bytes, SampleHeader::Size, 0) != SampleHeader::Size)
        return false;
    header_ = SampleHeader::parse(bytes);
    open_ = reset();
    return open_;
}

bool FlexEntrySampleSource::reset()
{
    dataLength_ = 0;
    readOffset_ = 0;
    const FlexEntry info = archive_ ? archive_->getEntry(entry_) : FlexEntry{-1, -1};
    if (info.size <= 0)
        return false;
    dataLength_ = info.size > SampleHeader::Size ? static_cast<std::uint32_t>(info.size - SampleHeader::Size) : 0;
    // A mismatch is only logged; dataLength_ already follows the entry.
    if (header_.dataLength + SampleHeader::Size != static_cast<std::uint32_t>(info.size))
        logMessage("m_Header.dataLen (%d) != m_DataLen ( %d ) for flex index %d\n\nFlex Index data: index(%d) "
                   "position(%d)",
                   static_cast<int>(header_.dataLength), info.size - SampleHeader::Size, entry_, info.size, info.offset);
    return seek(0);
}

bool FlexEntrySampleSource::seek(std::uint32_t offset)
{
    // The end itself is refused too: with 100 data bytes, 99 is the last valid offset.
    if (dataLength_ == 0 || offset >= dataLength_)
        return false;
    readOffset_ = offset;
    return true;
}

std::uint32_t FlexEntrySampleSource::read(std::uint32_t n, void* buffer)
{
    if (!open_)
        return 0;
    const std::uint32_t count = std::min(n, remaining());
    if (count == 0)
        return 0;
    // Offsets count from the entry's start, so data byte 0 is read at SampleHeader::Size.
    const std::int32_t got = archive_->readEntry(entry_, buffer, static_cast<std::int32_t>(count),
                                                 static_cast<std::int32_t>(SampleHeader::Size + readOffset_));
    // Capping at count keeps readOffset_ within dataLength_, so the subtraction in remaining
    // cannot wrap; a failed read moves nothing.
    const std::uint32_t delivered = got > 0 ? std::min(static_cast<std::uint32_t>(got), count) : 0;
    readOffset_ += delivered;
    return delivered;
}

std::uint32_t FlexEntrySampleSource::remaining() const
{
    return open_ ? dataLength_ - readOffset_ : 0;
}
