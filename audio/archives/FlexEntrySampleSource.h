#pragma once
// A sample read piece by piece from an archive entry. The archive is not owned.

#include "audio/archives/SampleSource.h"

class FlexFile;

class FlexEntrySampleSource : public SampleSource {
public:
    FlexEntrySampleSource(FlexFile* archive, int entry);

    // Fails unless the entry holds a whole header and at least one data byte.
    bool open() override;
    // The entry's size wins over a header length that disagrees (traced).
    bool reset() override;
    bool seek(std::uint32_t offset) override;
    // The bytes the archive delivered, which may be fewer than asked.
    std::uint32_t read(std::uint32_t n, void* buffer) override;
    std::uint32_t remaining() const override;

private:
    FlexFile* archive_;
    int entry_;
    std::uint32_t readOffset_ = 0;
};
