#pragma once
// One sample's header and coded data, handed to a decoder: read from an archive, addressed in a
// mapped archive, or held in memory. open makes it ready at the first data byte; a sample
// without data can never be opened.

#include "audio/archives/SampleHeader.h"

#include <cstdint>

class SampleSource {
public:
    SampleSource() = default;
    virtual ~SampleSource() = default;
    SampleSource(const SampleSource&) = delete;
    SampleSource& operator=(const SampleSource&) = delete;

    virtual bool open() = 0;
    // Back to the first data byte.
    virtual bool reset() = 0;
    // Refused (position kept) when offset is not below the data length.
    virtual bool seek(std::uint32_t offset) = 0;
    // Copies up to n bytes from the read position; the number copied.
    virtual std::uint32_t read(std::uint32_t n, void* buffer) = 0;
    virtual std::uint32_t remaining() const = 0;

    const SampleHeader& header() const { return header_; }
    bool isOpen() const { return open_; }
    std::uint32_t dataLength() const { return dataLength_; }
    // The data in memory (memory and mapped kinds), else null.
    const std::uint8_t* data() const { return dataStart_; }

protected:
    bool open_ = false;
    SampleHeader header_;
    const std::uint8_t* dataStart_ = nullptr;
    const std::uint8_t* readPointer_ = nullptr;
    std::uint32_t dataLength_ = 0;
};
