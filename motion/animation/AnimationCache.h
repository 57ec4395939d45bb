#pragma once
// The shared, reference-counted store of loaded clips. Clips whose count falls to 0 stay loaded on
// an idle list until their node is reused, the one released longest ago first.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class AnimationClip;

class AnimationCache {
public:
    static constexpr int bucketCount = 128;
    static constexpr int pooledNodes = 256;

    // Loads a clip by id; null on failure.
    using Loader = std::unique_ptr<AnimationClip> (*)(std::int32_t id);

    // loader null: through the global AnimFileManager.
    explicit AnimationCache(Loader loader = nullptr);
    ~AnimationCache();
    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

    // The program's cache.
    static AnimationCache& global();

    // The clip of id with one more reference, loading it when needed; null when it cannot load.
    AnimationClip* acquire(std::int32_t id);
    // One reference fewer; at 0 the clip goes to the head of the idle list.
    void release(AnimationClip* clip);

    // The count held for id, -1 when the cache has no entry of it.
    int referenceCount(std::int32_t id) const;
    int idleCount() const { return static_cast<int>(idle_.size()); }
    int freeCount() const { return static_cast<int>(free_.size()); }
    int nodeCount() const { return static_cast<int>(nodes_.size()); }

private:
    struct Entry {
        std::int32_t id = -1;
        std::unique_ptr<AnimationClip> clip;
        int count = 0;
        std::list<Entry*>::iterator idleAt;
    };

    std::unique_ptr<AnimationClip> load(std::int32_t id) const;
    Entry* find(std::int32_t id) const;
    void link(Entry* entry);
    void unlink(Entry* entry);

    Loader loader_;
    std::vector<std::unique_ptr<Entry>> nodes_;   // every node ever made
    std::vector<Entry*> free_;
    std::list<Entry*> idle_;                       // newest at the front
    std::vector<Entry*> buckets_[bucketCount];     // newest at the back
};
