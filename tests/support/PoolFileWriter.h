#pragma once
// Builds the two item pools of a map record by record and writes them as the map's pool files
// ("fixed.%d", "nonfixed.%d") with the game's own writer.

#include "world/ItemPagePool.h"

#include <cstdint>
#include <string>
#include <vector>

class Item;

namespace testsupport {

class PoolFileWriter {
public:
    // columns x rows store cells (powers of two); reservation in bytes.
    explicit PoolFileWriter(std::uint32_t columns = 4, std::uint32_t rows = 4,
                            std::uint32_t reservation = ItemPagePool::defaultReservation);

    ItemPagePool& compactPool() { return compact; }
    ItemPagePool& fullPool() { return full; }

    // A record in store cell (x / 4096, y / 4096) at world position (x, y, z), identity
    // orientation, new-record flags; null when the pool is full.
    Item* addCompact(std::uint16_t type, std::int32_t x, std::int32_t y, std::int16_t z, std::uint32_t flags = 0);
    Item* addFull(std::uint16_t type, std::int32_t x, std::int32_t y, std::int16_t z, std::uint32_t flags = 0);

    void setUnplacedHead(std::int32_t head) { unplacedHead = head; }

    // Writes fixed.N and nonfixed.N into folder; false on failure.
    bool write(const std::string& folder, int mapNumber) const;
    std::vector<std::uint8_t> fixedBytes() const;
    std::vector<std::uint8_t> nonfixedBytes() const;

private:
    Item* add(ItemPagePool& pool, std::uint16_t type, std::int32_t x, std::int32_t y, std::int16_t z,
              std::uint32_t flags);

    ItemPagePool compact;
    ItemPagePool full;
    std::int32_t unplacedHead = 0;
};

} // namespace testsupport
