// The pool file reader over arbitrary bytes (a nonfixed file: the unplaced head, then a pool image).
// An image it accepts is walked through every lookup of records, sub-cell lists and property chains
// and then used: records and blocks taken and given back, empty pages released, the image written
// back identical to what was read (but for the two leading words, which are not read).

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "world/Item.h"
#include "world/ItemPagePool.h"
#include "world/ItemPoolFiles.h"
#include "world/ItemProperty.h"

namespace {

bool playing() { return true; }

void exercise(ItemPagePool& pool)
{
    const std::uint32_t committed = pool.getCommitted();
    for (std::uint32_t sy = 0; sy < pool.getRows() * 4 && sy < 64; ++sy)
        for (std::uint32_t sx = 0; sx < pool.getColumns() * 4 && sx < 64; ++sx)
            if (std::uint8_t* head = pool.getSubCellHead(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy))) {
                std::uint32_t steps = committed / 24;
                for (Item* item = pool.itemAt(ItemPagePool::loadU32(head)); item && steps--;)
                    item = pool.itemAt(item->next());
            }
    std::vector<Item*> items;
    for (std::uint32_t page = 0; page < committed; page += ItemPagePool::pageSize)
        for (std::uint32_t slot = 0; slot < pool.slotsPerPage(); ++slot)
            if (Item* item = pool.itemAt(page + ItemPagePool::headerSize + slot * pool.recordSize())) {
                if (pool.getKind() == ItemPagePool::kindFull) {
                    (void)ItemProperty::get(pool, item, 17);
                    (void)ItemProperty::getWide(pool, item, 200);
                    (void)ItemProperty::countBlocks(pool, item);
                }
                if (items.size() < 64)
                    items.push_back(item);
            }
    if (pool.getKind() == ItemPagePool::kindFull)
        for (Item* item : items) {
            if (item->isCompact())
                continue;
            ItemProperty::set(pool, item, 30, 1);
            ItemProperty::set(pool, item, 30, 0);
            ItemProperty::freeAll(pool, item);
        }
    for (int i = 0; i < 8; ++i) {
        if (Item* item = pool.allocRecord(i, i / 2))
            pool.freeRecord(item);
        if (std::uint8_t* block = pool.allocBlock(i / 2, i))
            pool.freeBlock(block);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ItemPagePool pool;
    if (!pool.getBase() && !pool.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindFull))
        std::abort();
    ItemPagePool::setPlayingQuery(&playing);
    const std::span<const std::uint8_t> bytes(data, size);
    std::int32_t head = 0;
    if (!ItemPoolFiles::readNonfixed(bytes, "nonfixed.0", head, pool))
        return 0;
    std::vector<std::uint8_t> image;
    pool.appendImage(image);
    // The two leading words are not read and are written as 0.
    if (image.size() > size - 4 || !std::equal(image.begin() + 8, image.end(), data + 4 + 8))
        std::abort();
    exercise(pool);
    return 0;
}
