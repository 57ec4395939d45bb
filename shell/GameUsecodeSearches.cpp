// The game's usecode world: searches of the current map's cell lists (by square, sphere and tag)
// and the tag searches of other loaded maps.

#include "shell/GameUsecodeWorld.h"

#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

#include <algorithm>
#include <cmath>

namespace {

// Guards list walks against a damaged chain.
constexpr int maxChain = 1 << 16;
// The tag search's capacity: the first 254 items with the tag are looked at.
constexpr int tagSearchCapacity = 255;
// The most items a tag or type collector gathers in one call.
constexpr std::size_t maxCollected = 4096;

} // namespace

// Searches the current map; with no store bound, out is left as it was.
void GameUsecodeWorld::collectSquare(float x, float y, float halfSize, std::vector<Item*>& out, std::size_t max) const
{
    if (MapItemStore* items = store())
        collectSquare(*items, x, y, halfSize, out, max);
}

// Walks the sub-cell lists that the square touches and then tests each item's own position. Here
// max limits the whole size of out, counting what it held before the call: with 3 items in it and
// max 5, at most 2 are added.
void GameUsecodeWorld::collectSquare(MapItemStore& store, float x, float y, float halfSize, std::vector<Item*>& out,
                                     std::size_t max)
{
    MapItemStore* items = &store;
    if (halfSize < 0.0f)
        return;
    // floor rather than a plain cast, since a cast rounds toward 0: a square wholly left of the
    // map must give a last column of -1, and so no columns, instead of column 0.
    const auto first = [](float v) { return static_cast<std::int32_t>(std::floor(v / MapItemStore::subCellSize)); };
    const std::int32_t x0 = std::max(0, first(x - halfSize));
    const std::int32_t y0 = std::max(0, first(y - halfSize));
    const std::int32_t x1 = first(x + halfSize);
    const std::int32_t y1 = first(y + halfSize);
    // Compact and full items are kept in separate pools, each with its own lists; a next offset is
    // valid only in the pool its item came from.
    for (ItemPagePool* pool : {&items->compact(), &items->full()}) {
        // Each pool column is 4 sub-cells wide: 10 columns make 40 sub-cells, the last being 39.
        const std::int32_t across = static_cast<std::int32_t>(pool->getColumns()) * 4;
        for (std::int32_t sy = y0; sy <= y1; ++sy) {
            for (std::int32_t sx = x0; sx <= std::min(x1, across - 1); ++sx) {
                int steps = maxChain;
                for (Item* item = items->firstInSubCell(*pool, sx, sy); item && steps--; item = pool->itemAt(item->next())) {
                    if (out.size() >= max)
                        return;
                    // A freed slot can still be met in a chain; it is stepped over, while its next
                    // offset is still followed.
                    if (item->type() == Item::freedType)
                        continue;
                    const float ix = static_cast<float>(items->worldX(item));
                    const float iy = static_cast<float>(items->worldY(item));
                    // Sub-cells at the rim reach beyond the square, so the exact distance decides;
                    // items right on the edge count as inside.
                    if (std::fabs(ix - x) <= halfSize && std::fabs(iy - y) <= halfSize)
                        out.push_back(item);
                }
            }
        }
    }
}

void GameUsecodeWorld::collectInSquare(const Vector3& centre, float halfSize, std::vector<Item*>& out, std::size_t max)
{
    collectSquare(centre.x, centre.y, halfSize, out, max);
}

// The search object keeps its place between startInSphereInMap and nextInSphere. As in
// collectSquare, max bounds the total size of out, earlier entries included.
void GameUsecodeWorld::collectInSphere(const Vector3& centre, float radius, std::vector<Item*>& out, std::size_t max)
{
    if (!store())
        return;
    ItemSearch search;
    for (Item* item = search.startInSphereInMap(currentMap(), centre, radius, 0); item && out.size() < max;
         item = search.nextInSphere())
        out.push_back(item);
}

// Unlike collectSquare, max here bounds what this call adds, whatever out already holds, and a
// single call adds 4096 at most.
void GameUsecodeWorld::collectOfBaseType(const Vector3& centre, float halfSize, int baseType, std::vector<Item*>& out,
                                         std::size_t max)
{
    if (max == 0 || halfSize < 0.0f || !store())
        return;
    // The collector stores one entry fewer than its capacity, then a null.
    std::vector<Item*> found(std::min(max, maxCollected) + 1);
    // A max of 10 gives a buffer of 11, room for 10 items and the closing null. The half size
    // loses its fraction in the cast: 99.9 searches 99.
    const int count = collectItemsOfTypeInMap(found.data(), static_cast<int>(found.size()), currentMap(),
                                              WorldPoint(centre), static_cast<std::int32_t>(halfSize), baseType, 0);
    out.insert(out.end(), found.begin(), found.begin() + count);
}

void GameUsecodeWorld::collectWithTag(const Vector3& centre, float halfSize, int tag, std::vector<Item*>& out,
                                      std::size_t max)
{
    if (max == 0 || halfSize < 0.0f || !store())
        return;
    // The collector stores one entry fewer than its capacity, then a null.
    std::vector<Item*> found(std::min(max, maxCollected) + 1);
    const int count = collectItemsWithTagInMap(found.data(), static_cast<int>(found.size()), currentMap(),
                                               WorldPoint(centre), static_cast<std::int32_t>(halfSize), tag);
    // Only the counted items are copied, which leaves out the null and the unused rest of the
    // buffer.
    out.insert(out.end(), found.begin(), found.begin() + count);
}

Item* GameUsecodeWorld::findItemOfTypeWithTag(int map, int tag, int type, const WorldPoint& point, int radius)
{
    Item* found[tagSearchCapacity];
    const int count = collectItemsWithTagInMap(found, tagSearchCapacity, map, point, radius, tag);
    for (int n = 0; n < count; ++n) {
        const Type* itemType = Type::get(found[n]->type());
        // The wanted number matches either the item's own type or its base type, so one call can
        // find any variant of a family. The first match in the collector's order wins.
        if (found[n]->type() == type || (itemType && itemType->baseType == type))
            return found[n];
    }
    return nullptr;
}

Item* GameUsecodeWorld::findItemWithTag(int map, int type, int tag)
{
    MapItemStore* items = storeOfMap(map);
    if (!items)
        return nullptr;
    // Half the map's width serves as centre and as half size alike, so the square runs from 0 to
    // the full width on both axes.
    const float half = static_cast<float>(items->full().getColumns()) * MapItemStore::cellSize / 2.0f;
    std::vector<Item*> found;
    // The largest size_t stands for no limit; all items of the square are gathered before type and
    // tag are compared.
    collectSquare(*items, half, half, half, found, static_cast<std::size_t>(-1));
    for (Item* item : found) {
        // Only the exact type counts here, unlike in findItemOfTypeWithTag, which also accepts a
        // base type.
        if (item->type() == type && item->tag() == tag)
            return item;
    }
    return nullptr;
}
