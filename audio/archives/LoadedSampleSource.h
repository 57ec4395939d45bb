#pragma once
// A private copy of one archive entry's sample, read at construction.

#include "audio/archives/MemorySampleSource.h"

#include <vector>

class FlexFile;

class LoadedSampleSource : public MemorySampleSource {
public:
    // The data length is the header's, cut to the entry and to what the archive delivered.
    LoadedSampleSource(FlexFile* archive, int entry);

private:
    std::vector<std::uint8_t> buffer_;
};
