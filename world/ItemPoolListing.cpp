#include "world/ItemPoolListing.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "world/Item.h"
#include "world/ItemPagePool.h"
#include "world/ItemProperty.h"

namespace {

constexpr int SubCellsPerCell = 4;

class Lister {
public:
    Lister(const ItemPagePool& pool, std::vector<std::string>& lines, std::map<std::uint32_t, std::string>* byOffset)
        : pool_(pool), lines_(lines), byOffset_(byOffset)
    {
    }

    // The record at offset and its contents; where names its place (a point of the map, the
    // unplaced list or a slot of a container's contents).
    void add(std::uint32_t offset, const std::string& where, int depth)
    {
        const Item* item = pool_.itemAt(offset);
        if (!Item::isLive(item) || depth > MaxDepth)
            return;
        char text[160];
        std::snprintf(text, sizeof text, "type %u z %d orientation %d %d %d %d flags %x appearance %u tag %u",
                      item->type(), item->z(), item->orientationComponent(0), item->orientationComponent(1),
                      item->orientationComponent(2), item->orientationComponent(3),
                      item->flags() & ~Item::entrySlotMask, item->appearance(), item->tag());
        std::string line = where + ": " + text + properties(*item);
        lines_.push_back(line);
        listed_.insert(offset);
        if (byOffset_)
            (*byOffset_)[offset] = line;
        std::uint32_t steps = pool_.walkLimit();
        int slot = 0;
        for (auto content = static_cast<std::uint32_t>(ItemProperty::get(pool_, item, ItemProperty::firstContent));
             content && steps--; ++slot) {
            // Only records that name this one as their container are its contents: the property
            // of an item that holds none may carry another value.
            const Item* inside = pool_.itemAt(content);
            if (!Item::isLive(inside) || !inside->isContained() || inside->containerOffset() != offset)
                break;
            add(content, "content " + std::to_string(slot) + " of [" + line + "]", depth + 1);
            content = inside->next();
        }
    }

    // Every free record of the sub-cell lists, placed by its page's origin.
    void addPlaced()
    {
        for (std::uint32_t row = 0; row < pool_.getRows() * SubCellsPerCell; ++row)
            for (std::uint32_t column = 0; column < pool_.getColumns() * SubCellsPerCell; ++column) {
                const std::uint8_t* head =
                    const_cast<ItemPagePool&>(pool_).getSubCellHead(std::int32_t(column), std::int32_t(row));
                std::uint32_t steps = pool_.walkLimit();
                for (std::uint32_t offset = head ? ItemPagePool::loadU32(head) : 0; offset && steps--;) {
                    const Item* item = pool_.itemAt(offset);
                    if (!Item::isLive(item))
                        break;
                    const std::uint32_t page = offset & ~(ItemPagePool::pageSize - 1);
                    const auto x = std::int64_t(pool_.pageField(page, ItemPagePool::fieldOriginX)) + item->x();
                    const auto y = std::int64_t(pool_.pageField(page, ItemPagePool::fieldOriginY)) + item->y();
                    add(offset, "at " + std::to_string(x) + " " + std::to_string(y), 0);
                    offset = item->next();
                }
            }
    }

    // A record held by a handle and on none of the lists walked.
    void addHeld(std::uint32_t offset)
    {
        if (!listed_.count(offset))
            add(offset, "held", 0);
    }

    // The records of the unplaced list that lie in this pool (positive links).
    void addUnplaced(std::int32_t head)
    {
        std::uint32_t steps = pool_.walkLimit();
        for (std::int32_t link = head; link > 0 && steps--;) {
            const Item* item = pool_.itemAt(std::uint32_t(link));
            if (!Item::isLive(item))
                break;
            add(std::uint32_t(link), "unplaced", 0);
            link = static_cast<std::int32_t>(item->next());
        }
    }

private:
    static constexpr int MaxDepth = 32;

    // Every property but the link to the contents and the item's handle row (the row of the handle
    // table it was given, in the order holders asked), as " id=value" by id, wide ones as their
    // bytes: the chain of short blocks (a count, three ids, three values; id 255 links on) and wide
    // blocks (id and link, a 12-byte value) walked once.
    std::string properties(const Item& item) const
    {
        std::map<int, std::string> found;
        char part[48];
        std::uint32_t steps = pool_.getCommitted() / ItemPagePool::blockSize;
        for (std::uint32_t offset = item.propertiesOffset(); offset && steps--;) {
            const std::uint8_t* block = pool_.blockAt(offset);
            if (!block)
                break;
            if (block[0] >= ItemProperty::firstWideId && block[0] != ItemProperty::linkId) {
                std::string bytes;
                for (int i = 0; i < ItemProperty::wideValueSize; ++i) {
                    std::snprintf(part, sizeof part, "%02x", block[4 + i]);
                    bytes += part;
                }
                found.emplace(block[0], bytes);
                offset = ItemPagePool::loadU32(block) >> 8;
                continue;
            }
            if (block[0] < 1 || block[0] > 3)
                break;
            offset = 0;
            for (int i = 0; i < block[0]; ++i) {
                const int id = block[1 + i];
                const auto value = static_cast<std::int32_t>(ItemPagePool::loadU32(block + 4 + 4 * i));
                if (id == ItemProperty::linkId)
                    offset = static_cast<std::uint32_t>(value);
                else if (id != ItemProperty::firstContent && id != ItemProperty::handleRow &&
                         value != ItemProperty::defaultValue(id))
                    found.emplace(id, std::to_string(value));
            }
        }
        std::string text;
        for (const auto& [id, value] : found)
            text += " " + std::to_string(id) + "=" + value;
        return text;
    }

    const ItemPagePool& pool_;
    std::vector<std::string>& lines_;
    std::map<std::uint32_t, std::string>* byOffset_;
    std::set<std::uint32_t> listed_;
};

} // namespace

bool ItemPoolListing::list(std::span<const std::uint8_t> file, std::vector<std::string>& lines, std::string& why,
                           std::map<std::uint32_t, std::string>* byOffset, const std::vector<std::uint32_t>& held)
{
    lines.clear();
    if (byOffset)
        byOffset->clear();
    ItemPagePool pool;
    if (file.size() < 4 || !pool.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindFull) ||
        !pool.readImage(file.subspan(4), "a pool file")) {
        why = "it is not a pool file";
        return false;
    }
    Lister lister(pool, lines, byOffset);
    lister.addPlaced();
    lister.addUnplaced(static_cast<std::int32_t>(ItemPagePool::loadU32(file.data())));
    for (const std::uint32_t offset : held)
        lister.addHeld(offset);
    std::sort(lines.begin(), lines.end());
    return true;
}
