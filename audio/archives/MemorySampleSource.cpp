/*
 * Serves a sample from a block already in memory: reset and seek place one read pointer, and read
 * copies from it and moves it on. remaining is worked out from that pointer.
 */
#include "audio/archives/MemorySampleSource.h"

#include <algorithm>
#include <cstring>

bool MemorySampleSource::open()
{
    open_ = reset();
    return open_;
}

bool MemorySampleSource::reset()
{
    readPointer_ = dataStart_;
    return true;
}

bool MemorySampleSource::seek(std::uint32_t offset)
{
    if (dataLength_ == 0 || offset >= dataLength_ || !dataStart_)
        return false;
    readPointer_ = dataStart_ + offset;
    return true;
}

std::uint32_t MemorySampleSource::read(std::uint32_t n, void* buffer)
{
    // With 10 bytes left, a request for 64 copies and returns 10.
    const std::uint32_t count = std::min(n, remaining());
    if (count > 0) {
        std::memcpy(buffer, readPointer_, count);
        readPointer_ += count;
    }
    return count;
}

std::uint32_t MemorySampleSource::remaining() const
{
    if (!dataStart_ || !readPointer_)
        return 0;
    return dataLength_ - static_cast<std::uint32_t>(readPointer_ - dataStart_);
}
