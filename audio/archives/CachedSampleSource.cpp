/*
 * Presents a cache block as a memory sample and returns its cache reference on destruction; null
 * data gives length 0.
 */
#include "audio/archives/CachedSampleSource.h"

#include "audio/archives/SfxSampleCache.h"

CachedSampleSource::CachedSampleSource(const SampleHeader& header, const std::uint8_t* data, SfxSampleCache* cache)
    : cache_(cache)
{
    header_ = header;
    dataStart_ = data;
    dataLength_ = data ? header.dataLength : 0;
}

CachedSampleSource::~CachedSampleSource()
{
    if (cache_)
        cache_->release(static_cast<int>(header_.id));
}
