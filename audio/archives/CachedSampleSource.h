#pragma once
// A sample whose data is a block of the sound-effect cache. Destroying it releases one
// reference of the cache entry named by the header's id.

#include "audio/archives/MemorySampleSource.h"

class SfxSampleCache;

class CachedSampleSource : public MemorySampleSource {
public:
    // The data length is the header's; the cache hands out blocks at least that long.
    CachedSampleSource(const SampleHeader& header, const std::uint8_t* data, SfxSampleCache* cache);
    ~CachedSampleSource() override;

private:
    SfxSampleCache* cache_;
};
