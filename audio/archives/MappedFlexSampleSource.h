#pragma once
// A sample addressed in place in a memory-mapped archive. The mapping is not owned.

#include "audio/archives/SampleSource.h"
#include "core/FlexEntry.h"

class MappedFile;

class MappedFlexSampleSource : public SampleSource {
public:
    MappedFlexSampleSource(MappedFile* archive, int entry);

    bool open() override;
    bool reset() override;
    bool seek(std::uint32_t offset) override;
    std::uint32_t read(std::uint32_t n, void* buffer) override;
    std::uint32_t remaining() const override;

    // The entry's pair from the mapped image's table; {-1, -1} when the index or the pair lies
    // outside the table or the entry's bytes outside the image.
    static FlexEntry entryOf(MappedFile* archive, int entry);

private:
    MappedFile* archive_;
    int entry_;
};
