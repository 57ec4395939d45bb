#pragma once
// What an ItemPagePool asks of the store that owns it: new pages. The map item store is the owner;
// a pool without an owner supplies its own pages with ItemPagePool::takePage.

#include <cstdint>

class ItemPagePool;

class ItemPageOwner {
public:
    virtual ~ItemPageOwner() = default;
    // A fresh page for the store cell at origin (originX, originY) (multiples of 4096): its offset
    // + 1 in pool, or 0 when the reservation is full.
    virtual std::uint32_t allocPage(std::int32_t originX, std::int32_t originY, ItemPagePool& pool) = 0;
};
