/*
 * Carves allocations out of one aligned arena whose blocks are chained twice: by address through
 * addrNext and addrPrev, and by state through next and prev, on the free or the cached list.
 * Allocation tries a cached block of the same tag, evicts cached blocks while no free one is large
 * enough, takes the first fit, and otherwise turns to malloc. Freeing merges a block with its free
 * neighbours. The free list stays in address order, and largestFree_ has to follow each change to
 * it because eviction and the heap fall-back are decided by that value.
 */
#include "core/BlockPool.h"

#include <cstdlib>
#include <new>

BlockPool::~BlockPool()
{
    destroy();
}

bool BlockPool::init(std::int32_t size)
{
    if (base_ || size < HeaderSize + Granularity)
        return false;
    // Rounding down keeps payload sizes multiples of 32, on which splitting and alignment rely:
    // 100 bytes become 96, a header and a 64-byte payload.
    size -= size % Granularity;
    base_ = static_cast<std::byte*>(::operator new(static_cast<std::size_t>(size), std::align_val_t{Granularity}));
    size_ = size;
    auto* block = new (base_) Block{-1, -1, -1, -1, size - HeaderSize, -1, 0, 0};
    firstBlock_ = freeHead_ = offsetOf(block);
    cachedHead_ = cachedTail_ = -1;
    largestFree_ = block->size;
    return true;
}

void BlockPool::destroy()
{
    if (!base_)
        return;
    ::operator delete(base_, std::align_val_t{Granularity});
    base_ = nullptr;
    size_ = 0;
    firstBlock_ = freeHead_ = cachedHead_ = cachedTail_ = -1;
    largestFree_ = 0;
}

BlockPool::Block* BlockPool::at(std::int32_t offset) const
{
    return offset < 0 ? nullptr : reinterpret_cast<Block*>(base_ + offset);
}

std::int32_t BlockPool::offsetOf(const Block* block) const
{
    return block ? static_cast<std::int32_t>(reinterpret_cast<const std::byte*>(block) - base_) : -1;
}

BlockPool::Block* BlockPool::headerOf(const void* payload) const
{
    return reinterpret_cast<Block*>(const_cast<std::byte*>(static_cast<const std::byte*>(payload)) - HeaderSize);
}

void* BlockPool::payloadOf(Block* block) const
{
    return reinterpret_cast<std::byte*>(block) + HeaderSize;
}

bool BlockPool::contains(const void* pointer) const
{
    const auto* p = static_cast<const std::byte*>(pointer);
    return base_ && p >= base_ && p < base_ + size_;
}

void BlockPool::unlinkList(Block* block, std::int32_t& head, std::int32_t* tail)
{
    if (block->prev >= 0)
        at(block->prev)->next = block->next;
    else
        head = block->next;
    if (block->next >= 0)
        at(block->next)->prev = block->prev;
    else if (tail)
        *tail = block->prev;
    block->next = block->prev = -1;
}

void BlockPool::recomputeLargestFree()
{
    largestFree_ = 0;
    for (Block* b = at(freeHead_); b; b = at(b->next))
        if (b->size > largestFree_)
            largestFree_ = b->size;
}

void* BlockPool::allocate(std::int32_t n, std::int32_t tag)
{
    if (n < 1)
        return nullptr;
    // The most recently released match is found first and comes back whole, even when larger than
    // n. InUse stayed set while it was cached, so clearing Cached is enough.
    if (tag >= 0) {
        for (Block* b = at(cachedHead_); b; b = at(b->next)) {
            if (b->tag == tag && b->size >= n) {
                b->flags &= ~Cached;
                unlinkList(b, cachedHead_, &cachedTail_);
                return payloadOf(b);
            }
        }
    }
    // One evicted block may be too small by itself but can merge with free neighbours, so the test
    // repeats after each. If nothing fits in the end, the cache is empty and the heap serves the
    // request.
    while (largestFree_ < n && cachedTail_ >= 0) {
        Block* oldest = at(cachedTail_);
        unlinkList(oldest, cachedHead_, &cachedTail_);
        oldest->flags &= ~Cached;
        freeBlock(oldest);
    }
    if (largestFree_ < n)
        return std::malloc(static_cast<std::size_t>(n));

    Block* b = at(freeHead_);
    while (b && b->size < n)
        b = at(b->next);
    if (!b)
        return std::malloc(static_cast<std::size_t>(n));
    const std::int32_t oldSize = b->size;
    const std::int32_t split = (n + Granularity - 1) / Granularity * Granularity;
    // With n = 100, split is 128. A 192-byte block leaves 192 - 128 - 32 = 32 bytes for a new free
    // block; a 160-byte one would leave a header without payload, so it is handed out whole.
    if (split + HeaderSize < oldSize) {
        const std::int32_t offset = offsetOf(b) + HeaderSize + split;
        // The remainder enters both chains directly behind b, so unlinking b below leaves it in
        // b's place and the free list in address order.
        auto* rest = new (base_ + offset) Block{b->addrNext, offsetOf(b), b->next, offsetOf(b),
                                                oldSize - split - HeaderSize, -1, 0, 0};
        if (b->addrNext >= 0)
            at(b->addrNext)->addrPrev = offset;
        b->addrNext = offset;
        if (b->next >= 0)
            at(b->next)->prev = offset;
        b->next = offset;
        b->size = split;
        (void)rest;
    }
    b->flags = InUse;
    b->tag = tag;
    unlinkList(b, freeHead_, nullptr);
    if (oldSize == largestFree_)
        recomputeLargestFree();
    return payloadOf(b);
}

void BlockPool::release(void* payload)
{
    if (!payload)
        return;
    if (!contains(payload)) {
        std::free(payload);
        return;
    }
    Block* b = headerOf(payload);
    if (b->tag < 0) {
        freeBlock(b);
        return;
    }
    // InUse stays set beside Cached, which keeps freed neighbours from merging with this block.
    // Entering at the head leaves the oldest release at the tail, where eviction starts.
    b->flags |= Cached;
    b->prev = -1;
    b->next = cachedHead_;
    if (cachedHead_ >= 0)
        at(cachedHead_)->prev = offsetOf(b);
    else
        cachedTail_ = offsetOf(b);
    cachedHead_ = offsetOf(b);
}

void BlockPool::discard(void* payload)
{
    // A heap fall-back has no header, so setting a tag in front of it would overwrite memory
    // outside the allocation.
    if (payload && contains(payload))
        headerOf(payload)->tag = -1;
    release(payload);
}

void BlockPool::freeBlock(Block* block)
{
    block->tag = -1;
    block->flags = 0;
    // The nearest free block at a lower address is the predecessor in the address-ordered free
    // list.
    Block* before = at(block->addrPrev);
    while (before && (before->flags & InUse))
        before = at(before->addrPrev);
    const std::int32_t self = offsetOf(block);
    if (before) {
        block->prev = offsetOf(before);
        block->next = before->next;
        before->next = self;
    } else {
        block->prev = -1;
        block->next = freeHead_;
        freeHead_ = self;
    }
    if (block->next >= 0)
        at(block->next)->prev = self;

    // Absorbs the block behind first, header included: two 32-byte payloads become one of 32 + 32
    // + 32 = 96.
    auto mergeNext = [this](Block* first) {
        Block* second = at(first->addrNext);
        first->size += second->size + HeaderSize;
        unlinkList(second, freeHead_, nullptr);
        first->addrNext = second->addrNext;
        if (second->addrNext >= 0)
            at(second->addrNext)->addrPrev = offsetOf(first);
    };
    // Merging downwards first settles which header survives, and that one then absorbs the block
    // above.
    Block* merged = block;
    Block* previous = at(block->addrPrev);
    if (previous && previous->flags == 0) {
        mergeNext(previous);
        merged = previous;
    }
    Block* following = at(merged->addrNext);
    if (following && following->flags == 0)
        mergeNext(merged);
    if (merged->size > largestFree_)
        largestFree_ = merged->size;
}

std::int32_t BlockPool::freeBytes() const
{
    std::int32_t total = 0;
    for (Block* b = at(freeHead_); b; b = at(b->next))
        total += b->size;
    return total;
}

int BlockPool::countList(std::int32_t head) const
{
    int count = 0;
    for (Block* b = at(head); b; b = at(b->next))
        ++count;
    return count;
}

int BlockPool::freeBlockCount() const
{
    return countList(freeHead_);
}

int BlockPool::cachedBlockCount() const
{
    return countList(cachedHead_);
}

int BlockPool::blockCount() const
{
    int count = 0;
    for (Block* b = at(firstBlock_); b; b = at(b->addrNext))
        ++count;
    return count;
}
