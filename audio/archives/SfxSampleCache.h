#pragma once
// sfx.flx with a cache of sample data: samples handed out as cached sources stay in memory while
// referenced and for the expiry time after, within the cache size where unreferenced samples
// allow. With the cache off, samples come straight from the archive.

#include "audio/archives/SampleHeader.h"
#include "audio/archives/SoundArchive.h"
#include "core/BlockPool.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>

class SampleSource;

struct SfxCacheSettings {
    bool gameMode = true;  // outside game mode the cache stays off
    int useCache = 1;
    int usesPool = 1;
    int sizeKilobytes = 3072;
    int expireTime = 30000;  // ms
    int debugStreamers = 0;
};

class SfxSampleCache : public SoundArchive {
public:
    static constexpr int BucketCount = 17;
    static constexpr std::uint32_t MinSize = 2097152;
    static constexpr std::uint32_t MaxSize = 6291456;

    SfxSampleCache() = default;
    ~SfxSampleCache() override;

    // Closes, takes the settings (clamped), makes the pool when used and opens the archive.
    bool open(const std::string& path, const SfxCacheSettings& settings);
    // Frees every entry whatever its references, the pool and the archive.
    void close();

    int getHeader(int sample, SampleHeader* out);
    int getSource(int sample, std::unique_ptr<SampleSource>* out);
    // One reference of the sample's entry goes; at none its expiry countdown starts.
    void release(int sample);
    // Once a frame: unreferenced entries count down by the frame's game-time step and go at 0.
    void expire(std::uint32_t frameStep);

    bool cacheOn() const { return cacheOn_; }
    bool poolOn() const { return pool_ != nullptr; }
    std::uint32_t cacheSize() const { return cacheSize_; }
    std::uint32_t expireTime() const { return expireTime_; }
    std::uint32_t cachedBytes() const { return cachedBytes_; }
    // The entry's reference count, -1 when the sample is not cached.
    int references(int sample) const;

private:
    struct Entry {
        int sample;
        SampleHeader header;
        std::uint8_t* data;
        int references;
        std::int32_t countdown;  // -1 until the count first drops to 0
    };
    using Bucket = std::list<Entry>;

    static int bucketOf(int sample) { return static_cast<int>((static_cast<std::uint32_t>(sample) >> 4) % BucketCount); }
    Entry* find(int sample);
    const Entry* find(int sample) const;
    void freeData(Entry& entry);
    void makeRoom(std::uint32_t needed);

    std::array<Bucket, BucketCount> buckets_;
    std::unique_ptr<BlockPool> pool_;
    bool cacheOn_ = false;
    bool debugStreamers_ = false;
    std::uint32_t cacheSize_ = MinSize;
    std::uint32_t expireTime_ = 30000;
    std::uint32_t cachedBytes_ = 0;
};
