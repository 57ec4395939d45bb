/*
 * Hands out one shared clip per id and counts its users. A lookup goes through buckets; when it
 * misses, the clip is loaded and placed in a free node, a reused idle one or a new one, in that
 * order. nodes_ owns the entries, while the free list, the idle list and the buckets hold plain
 * pointers to them.
 */
#include "motion/animation/AnimationCache.h"

#include "motion/animation/AnimFileManager.h"
#include "motion/animation/AnimationClip.h"

#include <algorithm>

AnimationCache::AnimationCache(Loader loader) : loader_(loader)
{
    nodes_.reserve(pooledNodes);
    for (int n = 0; n < pooledNodes; ++n) {
        nodes_.push_back(std::make_unique<Entry>());
        free_.push_back(nodes_.back().get());
    }
}

AnimationCache::~AnimationCache() = default;

AnimationCache& AnimationCache::global()
{
    static AnimationCache cache;
    return cache;
}

std::unique_ptr<AnimationClip> AnimationCache::load(std::int32_t id) const
{
    if (loader_)
        return loader_(id);
    return animFileManager ? animFileManager->loadClip(id) : nullptr;
}

AnimationCache::Entry* AnimationCache::find(std::int32_t id) const
{
    // The low seven bits choose the bucket, so id 300 lands in bucket 44 and -1 in 127.
    const auto& bucket = buckets_[id & 0x7F];
    for (auto at = bucket.rbegin(); at != bucket.rend(); ++at) {
        if ((*at)->id == id)
            return *at;
    }
    return nullptr;
}

void AnimationCache::link(Entry* entry)
{
    buckets_[entry->id & 0x7F].push_back(entry);
}

void AnimationCache::unlink(Entry* entry)
{
    auto& bucket = buckets_[entry->id & 0x7F];
    bucket.erase(std::find(bucket.begin(), bucket.end(), entry));
}

AnimationClip* AnimationCache::acquire(std::int32_t id)
{
    if (Entry* entry = find(id)) {
        if (entry->count == 0)
            idle_.erase(entry->idleAt);
        ++entry->count;
        return entry->clip.get();
    }
    // Loading comes before a node is taken, so a failed load evicts nothing.
    std::unique_ptr<AnimationClip> clip = load(id);
    if (!clip)
        return nullptr;
    Entry* entry = nullptr;
    if (!free_.empty()) {
        entry = free_.back();
        free_.pop_back();
    } else if (!idle_.empty()) {
        entry = idle_.back();
        idle_.pop_back();
        // Must run while the entry still has its old id, since that picks the bucket. The old clip
        // is destroyed when the new one is assigned below.
        unlink(entry);
    } else {
        nodes_.push_back(std::make_unique<Entry>());
        entry = nodes_.back().get();
    }
    entry->id = id;
    entry->clip = std::move(clip);
    entry->count = 1;
    link(entry);
    return entry->clip.get();
}

void AnimationCache::release(AnimationClip* clip)
{
    if (!clip)
        return;
    Entry* entry = find(clip->animationId);
    // A clip the cache does not hold under this id, or one whose count is already 0, is ignored,
    // so an entry cannot enter the idle list twice.
    if (!entry || entry->clip.get() != clip || entry->count <= 0)
        return;
    if (--entry->count == 0) {
        idle_.push_front(entry);
        entry->idleAt = idle_.begin();
    }
}

int AnimationCache::referenceCount(std::int32_t id) const
{
    const Entry* entry = find(id);
    return entry ? entry->count : -1;
}
