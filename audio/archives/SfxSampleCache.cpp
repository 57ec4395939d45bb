/*
 * Hands out sample sources and, with the cache on, keeps their data in hashed buckets of
 * reference-counted entries. getSource adds a reference, release takes one away, and expire,
 * called once a frame, drops entries that have stayed unreferenced long enough. makeRoom can drop
 * them sooner when a new sample needs space. cachedBytes_ follows the data lengths of the entries
 * held.
 */
#include "audio/archives/SfxSampleCache.h"

#include "audio/archives/CachedSampleSource.h"
#include "audio/archives/FlexEntrySampleSource.h"
#include "audio/archives/LoadedSampleSource.h"

#include <algorithm>

SfxSampleCache::~SfxSampleCache()
{
    close();
}

bool SfxSampleCache::open(const std::string& path, const SfxCacheSettings& settings)
{
    // Old entries must go while the old pool_ still stands, because freeData chooses how to free
    // by it.
    close();
    cacheOn_ = false;
    debugStreamers_ = settings.debugStreamers != 0;
    if (settings.gameMode) {
        cacheOn_ = settings.useCache != 0;
        const std::uint32_t bytes = static_cast<std::uint32_t>(settings.sizeKilobytes) * 1024u;
        // The default 3072 KB gives 3145728 and stays; 1024 KB would be raised to 2097152.
        cacheSize_ = std::clamp(bytes, MinSize, MaxSize);
        expireTime_ = static_cast<std::uint32_t>(std::clamp(settings.expireTime, 0, 30000));
        if (cacheOn_ && settings.usesPool != 0) {
            pool_ = std::make_unique<BlockPool>();
            // Without a working pool the cache still runs, with its data on the heap.
            if (!pool_->init(static_cast<std::int32_t>(cacheSize_)))
                pool_.reset();
        }
    }
    // The base open calls the base close, which is not virtual, so the pool just made survives.
    return SoundArchive::open(path, false);
}

void SfxSampleCache::close()
{
    for (Bucket& bucket : buckets_) {
        // Entries give their data back before the pool itself is destroyed.
        for (Entry& entry : bucket)
            freeData(entry);
        bucket.clear();
    }
    cachedBytes_ = 0;
    if (pool_)
        pool_->destroy();
    pool_.reset();
    SoundArchive::close();
}

SfxSampleCache::Entry* SfxSampleCache::find(int sample)
{
    // Sixteen neighbouring numbers share a bucket: sample 300 gives 300 >> 4 = 18, and 18 % 17 =
    // 1.
    for (Entry& entry : buckets_[bucketOf(sample)])
        if (entry.sample == sample)
            return &entry;
    return nullptr;
}

const SfxSampleCache::Entry* SfxSampleCache::find(int sample) const
{
    return const_cast<SfxSampleCache*>(this)->find(sample);
}

int SfxSampleCache::references(int sample) const
{
    const Entry* entry = find(sample);
    return entry ? entry->references : -1;
}

// Frees the data only; the caller has to remove the entry from its bucket.
void SfxSampleCache::freeData(Entry& entry)
{
    if (pool_)
        pool_->release(entry.data);
    else
        delete[] entry.data;
    entry.data = nullptr;
    // The length must still be the one added on insertion. The min stops the total from wrapping
    // below 0.
    cachedBytes_ -= std::min(cachedBytes_, entry.header.dataLength);
}

int SfxSampleCache::getHeader(int sample, SampleHeader* out)
{
    std::uint8_t bytes[SampleHeader::Size];
    if (!readStart(sample, bytes, SampleHeader::Size))
        return 1;
    *out = SampleHeader::parse(bytes);
    return 0;
}

// needed must not exceed cacheSize_, or the subtraction wraps; getSource checks this. Entries go
// in bucket order, not by age, and the total may stay too high when the rest are referenced.
void SfxSampleCache::makeRoom(std::uint32_t needed)
{
    for (Bucket& bucket : buckets_) {
        for (auto it = bucket.begin(); it != bucket.end();) {
            if (cachedBytes_ <= cacheSize_ - needed)
                return;
            if (it->references == 0) {
                freeData(*it);
                it = bucket.erase(it);
            } else {
                ++it;
            }
        }
    }
}

int SfxSampleCache::getSource(int sample, std::unique_ptr<SampleSource>* out)
{
    const std::int32_t size = usableSize(sample, 1);
    if (size < 0)
        return 1;
    if (!cacheOn_) {
        if (debugStreamers_)
            *out = std::make_unique<LoadedSampleSource>(&file_, sample);
        else
            *out = std::make_unique<FlexEntrySampleSource>(&file_, sample);
        return 0;
    }
    if (Entry* entry = find(sample)) {
        // The old countdown can stay: expire ignores it while references remain, and release sets
        // it afresh.
        ++entry->references;
        *out = std::make_unique<CachedSampleSource>(entry->header, entry->data, this);
        return 0;
    }
    SampleHeader header;
    if (getHeader(sample, &header) != 0)
        return 1;
    // The header's length is cut to the entry.
    header.id = static_cast<std::uint32_t>(sample);  // releases find the entry by its number
    // getHeader has just read 60 bytes, so size is at least 60 and the difference cannot be
    // negative.
    header.dataLength = std::min<std::uint32_t>(header.dataLength, static_cast<std::uint32_t>(size - SampleHeader::Size));
    if (header.dataLength == 0)
        return 1;
    // A sample larger than the whole cache pushes nothing out, but is still loaded and entered.
    if (header.dataLength <= cacheSize_)
        makeRoom(header.dataLength);
    std::uint8_t* data = pool_ ? static_cast<std::uint8_t*>(pool_->allocate(static_cast<std::int32_t>(header.dataLength),
                                                                            static_cast<std::int32_t>(header.id & 0x7FFFFFFF)))
                               : new std::uint8_t[header.dataLength];
    if (!data)
        return 1;
    const std::int32_t got =
        file_.readEntry(sample, data, static_cast<std::int32_t>(header.dataLength), SampleHeader::Size);
    // The block is not in a bucket yet, so it has to be given back here.
    if (got <= 0) {
        if (pool_)
            pool_->discard(data);
        else
            delete[] data;
        return 1;
    }
    // After a short read, only the bytes that arrived count as the sample and towards
    // cachedBytes_.
    header.dataLength = std::min<std::uint32_t>(header.dataLength, static_cast<std::uint32_t>(got));
    Bucket& bucket = buckets_[bucketOf(sample)];
    // Starts with one reference, held for the source made below.
    bucket.push_front(Entry{sample, header, data, 1, -1});
    cachedBytes_ += header.dataLength;
    *out = std::make_unique<CachedSampleSource>(header, data, this);
    return 0;
}

void SfxSampleCache::release(int sample)
{
    if (!cacheOn_)
        return;
    Entry* entry = find(sample);
    if (!entry)
        return;
    // The count never stays below 0, which makeRoom and expire rely on when they test for exactly
    // 0.
    if (--entry->references <= 0) {
        entry->references = 0;
        entry->countdown = static_cast<std::int32_t>(expireTime_);
    }
}

void SfxSampleCache::expire(std::uint32_t frameStep)
{
    if (!cacheOn_)
        return;
    for (Bucket& bucket : buckets_) {
        for (auto it = bucket.begin(); it != bucket.end();) {
            if (it->references == 0) {
                // With a step of 40, a countdown of 100 becomes 60, while one of 40 or less frees
                // the entry.
                if (it->countdown > static_cast<std::int32_t>(frameStep)) {
                    it->countdown -= static_cast<std::int32_t>(frameStep);
                } else {
                    freeData(*it);
                    it = bucket.erase(it);
                    // erase already gave the next entry, so the step at the loop's end must be
                    // skipped.
                    continue;
                }
            }
            ++it;
        }
    }
}
