/*
 * Serves a sample straight from a mapped archive: entryOf checks the table and the entry's range,
 * and the other methods work with pointers into the mapping. open parses the header and then calls
 * reset, which finds the data and rewinds; read and remaining answer 0 until that succeeds. The
 * mapping must outlive this object, since dataStart_ and readPointer_ point into it.
 */
#include "audio/archives/MappedFlexSampleSource.h"

#include "core/CrashBox.h"
#include "core/MappedFile.h"
#include "core/detail/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t HeaderSize = 128;
constexpr std::uint32_t CountOffset = 80;

} // namespace

MappedFlexSampleSource::MappedFlexSampleSource(MappedFile* archive, int entry)
    : archive_(archive), entry_(entry)
{
}

FlexEntry MappedFlexSampleSource::entryOf(MappedFile* archive, int entry)
{
    const FlexEntry none{-1, -1};
    if (!archive || !archive->data() || entry < 0)
        return none;
    const std::uint64_t imageSize = archive->size();
    if (imageSize < HeaderSize)
        return none;
    const std::span<const std::uint8_t> image(archive->data(), imageSize);
    const std::uint32_t count = detail::loadU32(image, CountOffset);
    // Pairs of 8 bytes follow the 128-byte header: entry 3 starts at 152, so the image must reach
    // at least byte 160.
    const std::uint64_t pairAt = HeaderSize + 8ull * static_cast<std::uint64_t>(entry);
    if (static_cast<std::uint32_t>(entry) >= count || pairAt + 8 > imageSize)
        return none;
    const FlexEntry pair = FlexEntry::decode(archive->data() + pairAt);
    // Negative values are rejected before the casts, and the sum is taken in 64 bits so that two
    // large values cannot wrap past the check.
    if (pair.offset < 0 || pair.size < 0
        || static_cast<std::uint64_t>(pair.offset) + static_cast<std::uint64_t>(pair.size) > imageSize)
        return none;
    return pair;
}

bool MappedFlexSampleSource::open()
{
    open_ = false;
    const FlexEntry info = entryOf(archive_, entry_);
    if (info.size < SampleHeader::Size)
        return false;
    header_ = SampleHeader::parse(archive_->data() + info.offset);
    open_ = reset();
    if (!open_)
        logMessage("Streamer Reset() at Initialize() failed.\nMost likely means bad sample header in flex file.");
    return open_;
}

bool MappedFlexSampleSource::reset()
{
    dataLength_ = 0;
    dataStart_ = nullptr;
    const FlexEntry info = entryOf(archive_, entry_);
    // An entry holding only a header fails here, with the length 0 and the pointer null as cleared
    // above.
    if (info.size <= SampleHeader::Size)
        return false;
    dataLength_ = static_cast<std::uint32_t>(info.size - SampleHeader::Size);
    dataStart_ = archive_->data() + info.offset + SampleHeader::Size;
    return seek(0);
}

bool MappedFlexSampleSource::seek(std::uint32_t offset)
{
    // An offset equal to the length is refused, so a successful seek leaves at least one byte to
    // read.
    if (!dataStart_ || dataLength_ == 0 || offset >= dataLength_)
        return false;
    readPointer_ = dataStart_ + offset;
    return true;
}

std::uint32_t MappedFlexSampleSource::read(std::uint32_t n, void* buffer)
{
    if (!open_)
        return 0;
    // The cap keeps readPointer_ from passing the data's end, which remaining relies on for its
    // subtraction.
    const std::uint32_t count = std::min(n, remaining());
    if (count > 0) {
        std::memcpy(buffer, readPointer_, count);
        readPointer_ += count;
    }
    return count;
}

std::uint32_t MappedFlexSampleSource::remaining() const
{
    if (!open_ || !dataStart_)
        return 0;
    return dataLength_ - static_cast<std::uint32_t>(readPointer_ - dataStart_);
}
