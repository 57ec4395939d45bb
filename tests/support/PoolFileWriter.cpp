/*
 * Both public add calls go through one private routine and differ only in the pool and the compact
 * flag they pass. The output methods read the pools as they stand at that moment, so records and
 * the unplaced head must be set first.
 */
#include "tests/support/PoolFileWriter.h"

#include "world/Item.h"
#include "world/ItemPoolFiles.h"

namespace testsupport {

PoolFileWriter::PoolFileWriter(std::uint32_t columns, std::uint32_t rows, std::uint32_t reservation)
{
    compact.init(reservation, columns, rows, ItemPagePool::kindCompact);
    full.init(reservation, columns, rows, ItemPagePool::kindFull);
}

Item* PoolFileWriter::add(ItemPagePool& pool, std::uint16_t type, std::int32_t x, std::int32_t y, std::int16_t z,
                          std::uint32_t flags)
{
    // Division picks the cell and the remainder is the offset within it: x = 5000 gives cell 1,
    // offset 904. Coordinates must not be negative, since -1 would give cell 0 and offset 65535.
    Item* item = pool.allocRecord(x / 4096, y / 4096);
    if (!item)
        return nullptr;
    item->setX(static_cast<std::uint16_t>(x % 4096));
    item->setY(static_cast<std::uint16_t>(y % 4096));
    item->setZ(z);
    item->setType(type);
    item->setOrientation(Quaternion::identity);
    item->setFlags(Item::newRecordFlags(flags));
    if (!item->isCompact()) {
        item->setAppearance(0);
        item->setTag(0);
        item->setPropertiesOffset(0);
    }
    return item;
}

Item* PoolFileWriter::addCompact(std::uint16_t type, std::int32_t x, std::int32_t y, std::int16_t z,
                                 std::uint32_t flags)
{
    return add(compact, type, x, y, z, flags | Item::flagCompact);
}

Item* PoolFileWriter::addFull(std::uint16_t type, std::int32_t x, std::int32_t y, std::int16_t z, std::uint32_t flags)
{
    // Clears the compact bit even if the caller passed it, so the flags match the pool.
    return add(full, type, x, y, z, flags & ~Item::flagCompact);
}

bool PoolFileWriter::write(const std::string& folder, int mapNumber) const
{
    const std::string fixed = folder + "/" + ItemPoolFiles::fixedName(mapNumber);
    const std::string nonfixed = folder + "/" + ItemPoolFiles::nonfixedName(mapNumber);
    // The second file is attempted only after the first succeeds.
    return ItemPoolFiles::writeFixed(fixed.c_str(), compact) &&
           ItemPoolFiles::writeNonfixed(nonfixed.c_str(), unplacedHead, full);
}

std::vector<std::uint8_t> PoolFileWriter::fixedBytes() const
{
    std::vector<std::uint8_t> out;
    compact.appendImage(out);
    return out;
}

std::vector<std::uint8_t> PoolFileWriter::nonfixedBytes() const
{
    // The head takes the first four bytes and the pool image follows; a head of -1 is stored as
    // 0xFFFFFFFF.
    std::vector<std::uint8_t> out(4);
    ItemPagePool::storeU32(out.data(), static_cast<std::uint32_t>(unplacedHead));
    full.appendImage(out);
    return out;
}

} // namespace testsupport
