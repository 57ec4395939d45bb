#pragma once
// A fixed arena of tagged blocks. Each block is a 32-byte header followed by its payload; payloads
// are 32-byte aligned and sized in multiples of 32. A released block with a tag (>= 0) stays in
// use on the cached list with its contents intact, so a later allocation with the same tag takes
// it back; cached blocks are evicted oldest first when space runs short. When even that is not
// enough the allocation falls back to a plain heap block, which release frees again.
// Not thread-safe: the owner serialises calls.

#include <cstddef>
#include <cstdint>

class BlockPool {
public:
    static constexpr int HeaderSize = 32;
    static constexpr int Granularity = 32;

    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Allocates the arena of size bytes as one free block; false when size cannot hold a header
    // and one granule, or the pool is already initialised.
    bool init(std::int32_t size);
    // Frees the arena; payloads handed out from it become invalid. Heap fall-backs are the
    // caller's to release.
    void destroy();

    // A payload of at least n bytes tagged with tag (-1 none); null only when n < 1 or the heap
    // is exhausted.
    void* allocate(std::int32_t n, std::int32_t tag);
    // Frees a heap fall-back, frees an untagged block, caches a tagged one.
    void release(void* payload);
    // Frees the block whatever its tag (contents that must not be found again by tag).
    void discard(void* payload);
    bool contains(const void* pointer) const;

    std::int32_t size() const { return size_; }
    std::int32_t largestFree() const { return largestFree_; }
    // Payload bytes of free blocks, and the number of blocks of each kind (for checks).
    std::int32_t freeBytes() const;
    int freeBlockCount() const;
    int cachedBlockCount() const;
    int blockCount() const;

private:
    // Links are byte offsets of headers from base_, -1 for none.
    struct Block {
        std::int32_t addrNext;
        std::int32_t addrPrev;
        std::int32_t next;   // free or cached list
        std::int32_t prev;
        std::int32_t size;   // payload bytes
        std::int32_t tag;
        std::int32_t flags;
        std::int32_t unused;
    };
    static_assert(sizeof(Block) == HeaderSize);
    static constexpr std::int32_t InUse = 0x1;
    static constexpr std::int32_t Cached = 0x2;

    Block* at(std::int32_t offset) const;
    std::int32_t offsetOf(const Block* block) const;
    Block* headerOf(const void* payload) const;
    void* payloadOf(Block* block) const;
    void unlinkList(Block* block, std::int32_t& head, std::int32_t* tail);
    void freeBlock(Block* block);
    void recomputeLargestFree();
    int countList(std::int32_t head) const;

    std::byte* base_ = nullptr;
    std::int32_t size_ = 0;
    std::int32_t firstBlock_ = -1;
    std::int32_t freeHead_ = -1;
    std::int32_t cachedHead_ = -1;
    std::int32_t cachedTail_ = -1;
    std::int32_t largestFree_ = 0;
};
