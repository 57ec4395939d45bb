#pragma once
// A sample whose data lies in one block of memory, set by the subclass.

#include "audio/archives/SampleSource.h"

class MemorySampleSource : public SampleSource {
public:
    bool open() override;
    bool reset() override;
    bool seek(std::uint32_t offset) override;
    std::uint32_t read(std::uint32_t n, void* buffer) override;
    std::uint32_t remaining() const override;

protected:
    MemorySampleSource() = default;
};
