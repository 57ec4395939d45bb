/*
 * Searches a map's item store by rectangle, type, box, sphere or as a whole, and collects the
 * results into caller arrays. A search is a cursor: a start call sets the test and the range of
 * cells, then stops at the first match, and the next calls go on through the cell lists of the
 * chosen pools. Cells only narrow the choice, and each item is then tested on its own. The
 * collectors for shown items walk the fast area instead, and the list functions at the end filter
 * arrays in place without keeping their order.
 */
#include "world/ItemSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Matrix34.h"
#include "scene/Element.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemPagePool.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

// Cells are 1024 units wide, so position 2500 lies in cell 2.
constexpr int cellShift = 10;
constexpr std::uint16_t dropPointType = 5778;
constexpr std::int32_t dropPointReach = 768;
constexpr int tagSearchCapacity = 255;

// The map's last cell column and row: tiles / 8 - 1.
void lastCells(const MapItemStore& store, std::int32_t& column, std::int32_t& row)
{
    const TerrainFile& terrain = store.getMap().terrain();
    // A width of 64 tiles gives 8 columns, the last being 7.
    column = static_cast<std::int32_t>(terrain.width / 8) - 1;
    row = static_cast<std::int32_t>(terrain.height / 8) - 1;
}

int searchBaseType(int type)
{
    // A type without a record yields -1, which the callers treat as matching nothing.
    const Type* record = Type::get(type);
    return record ? record->baseType : -1;
}

float largest(const Vector3& v)
{
    // Absolute values let a negative, mirroring scale count by its size.
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// Whether the shown item's element comes within radius of the point.
bool elementWithin(const Element& element, const Vector3& point, float radius)
{
    const Matrix34 rotation = element.getOrientation().toMatrix();
    const Vector3& scale = element.getScale();
    Vector3 centre;
    // The centre is scaled, then rotated and then moved, in that order, to get from the element's
    // own space to the world.
    rotation.transform(Vector3(element.centre.x * scale.x, element.centre.y * scale.y, element.centre.z * scale.z), centre);
    centre = centre + element.getPosition();
    // A cheap comparison of spheres comes first, so that most distant elements never reach the box
    // test.
    const float reach = element.radius * largest(scale) + radius;
    const Vector3 d = point - centre;
    if (d.x * d.x + d.y * d.y + d.z * d.z > reach * reach)
        return false;
    Vector3 local;
    // The transposed matrix undoes the rotation, which brings the point into the element's own
    // axes, where its box is upright.
    element.getOrientation().toTransposedMatrix().transform(point - element.getPosition(), local);
    const float p[3] = {local.x, local.y, local.z};
    const float lo[3] = {element.minimum.x * scale.x, element.minimum.y * scale.y, element.minimum.z * scale.z};
    const float hi[3] = {element.maximum.x * scale.x, element.maximum.y * scale.y, element.maximum.z * scale.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A negative scale swaps the two corners, so they are put in order before the comparison.
        const float low = std::min(lo[axis], hi[axis]);
        const float high = std::max(lo[axis], hi[axis]);
        // The box is widened by radius on each axis and keeps square corners: with radius 10, a
        // point 9 past it on all three axes still passes here.
        if (p[axis] < low - radius || p[axis] > high + radius)
            return false;
    }
    return true;
}

// The largest reach of an element shown from the store: how far past its cell an element may
// stand into a sphere.
float largestElementReach(const MapItemStore& store)
{
    float reach = 0.0f;
    // The fast area holds entries of the current store only, so another store has no element to
    // allow for.
    if (!fastArea || currentItemStore != &store)
        return reach;
    fastArea->forEachEntry([&](const FastAreaEntry& entry) {
        if (const Element* element = entry.element) {
            const Vector3& scale = element->getScale();
            const float centre = std::sqrt(element->centre.x * element->centre.x + element->centre.y * element->centre.y) *
                                 largest(scale);
            // Centre distance and radius both grow with the largest scale: centre (3, 4), radius
            // 10 and scale 2 give 5 * 2 + 10 * 2 = 30.
            reach = std::max(reach, centre + element->radius * largest(scale));
        }
    });
    return reach;
}

Element* shownElement(MapItemStore& store, const Item* item)
{
    if (!(item->flags() & Item::flagShown))
        return nullptr;
    FastAreaEntry* entry = store.getFastAreaEntry(item);
    return entry ? entry->element : nullptr;
}

// Fills out from a cursor's results: at most n - 1 items and a null entry.
template <typename Next>
int collect(Item** out, int n, Item* first, Next next)
{
    // One slot is kept for the null entry, so n of 4 takes at most three items and n of 1 stores
    // just the null. Without an array or room nothing is written.
    if (!out || n <= 0)
        return 0;
    int stored = 0;
    for (Item* item = first; item && stored < n - 1; item = next())
        out[stored++] = item;
    out[stored] = nullptr;
    return stored;
}

} // namespace

MapItemStore* ItemSearch::storeOfMap(int map)
{
    if (map < 0)
        return currentItemStore;
    // A store that is not a map's store becomes null here, and start then answers an empty search.
    return dynamic_cast<MapItemStore*>(ItemHandleTable::storeOf(map, false));
}

// The caller must set the centre, radii and type key that its test reads before calling this,
// since the first match is already looked for here. rx and ry only choose the cells.
Item* ItemSearch::start(MapItemStore* store, int flags, std::int32_t rx, std::int32_t ry, Test test)
{
    store_ = store;
    flags_ = flags;
    test_ = test;
    current_ = nullptr;
    pool_ = secondPool_ = nullptr;
    if (!store)
        return nullptr;
    switch (flags & poolMask) {
    case fullOnly: pool_ = &store->full(); break;
    case compactOnly: pool_ = &store->compact(); break;
    default:
        // With two pools the full one is walked to its end before the compact one begins.
        pool_ = &store->full();
        secondPool_ = &store->compact();
        break;
    }
    std::int32_t lastColumn = 0;
    std::int32_t lastRow = 0;
    lastCells(*store, lastColumn, lastRow);
    if (test == Test::None) {
        firstColumn_ = firstRow_ = 0;
        lastColumn_ = lastColumn;
        lastRow_ = lastRow;
    } else {
        // The sums are done in 64 bits so that a large radius cannot overflow. Centre 2500 with rx
        // 600 spans 1900 to 3100, which is columns 1 to 3. A range wholly outside the map ends
        // with its first cell past its last, and nothing is visited.
        const std::int64_t cx = centre_.x;
        const std::int64_t cy = centre_.y;
        firstColumn_ = static_cast<std::int32_t>(std::max<std::int64_t>(0, cx - rx) >> cellShift);
        firstRow_ = static_cast<std::int32_t>(std::max<std::int64_t>(0, cy - ry) >> cellShift);
        lastColumn_ = static_cast<std::int32_t>(std::min<std::int64_t>(lastColumn, (cx + rx) >> cellShift));
        lastRow_ = static_cast<std::int32_t>(std::min<std::int64_t>(lastRow, (cy + ry) >> cellShift));
    }
    column_ = firstColumn_;
    row_ = firstRow_;
    // A damaged list could loop; no walk visits more records than the pools hold.
    steps_ = (store->full().getCommitted() + store->compact().getCommitted()) / Item::compactSize + 1;
    // The first record of a cell may still fail the test, so the search moves on until one passes.
    current_ = seekCell();
    while (current_ && !matches(current_))
        current_ = advance();
    return current_;
}

// Answers the first item of the next non-empty cell, counting from the current column and row
// inclusive. A caller that is done with a cell must therefore step column_ first, as advance does.
Item* ItemSearch::seekCell()
{
    while (pool_) {
        for (; row_ <= lastRow_; ++row_, column_ = firstColumn_) {
            for (; column_ <= lastColumn_; ++column_) {
                if (Item* head = store_->firstInSubCell(*pool_, column_, row_))
                    return head;
            }
        }
        // Moves on to the second pool and rewinds to the first cell. Clearing secondPool_ makes
        // the loop end once that pool is through too.
        pool_ = secondPool_;
        secondPool_ = nullptr;
        column_ = firstColumn_;
        row_ = firstRow_;
    }
    return nullptr;
}

// Steps to the next record without testing it. The link is read from the current record, so that
// record must stay on its list until this call. After the end current_ is null, and further calls
// keep answering null.
Item* ItemSearch::advance()
{
    if (!current_ || !pool_ || steps_-- == 0)
        return current_ = nullptr;
    // A link of 0, or one the pool does not resolve to an item, ends this cell's list, and the
    // search goes on with the next column.
    if (current_->next() != 0)
        if (Item* following = pool_->itemAt(current_->next()))
            return current_ = following;
    ++column_;
    return current_ = seekCell();
}

bool ItemSearch::matches(const Item* item)
{
    if (test_ == Test::None)
        return true;
    if (test_ == Test::Sphere) {
        // Only an item with an element in the fast area can match a sphere; the others are passed
        // over.
        const Element* element = shownElement(*store_, item);
        return element && elementWithin(*element, sphereCentre_, radius_);
    }
    const std::int64_t dx = std::int64_t(store_->worldX(item)) - centre_.x;
    const std::int64_t dy = std::int64_t(store_->worldY(item)) - centre_.y;
    // The edges count as inside: with a radius of 100, a difference of exactly 100 passes.
    if (dx < -radiusX_ || dx > radiusX_ || dy < -radiusY_ || dy > radiusY_)
        return false;
    if (test_ == Test::Box) {
        const auto dz = static_cast<std::int16_t>(item->z() - centre_.z);
        return dz >= -radiusZ_ && dz <= radiusZ_;
    }
    if (test_ == Test::Type)
        return (flags_ & exactType) ? item->type() == typeKey_ : searchBaseType(item->type()) == typeKey_;
    return true;
}

Item* ItemSearch::startInRectInMap(int map, const WorldPoint& centre, std::int32_t rx, int flags, std::int32_t ry)
{
    // A negative ry asks for a square.
    if (ry < 0)
        ry = rx;
    centre_ = centre;
    radiusX_ = rx;
    radiusY_ = ry;
    return start(storeOfMap(map), flags, rx, ry, Test::Rect);
}

Item* ItemSearch::startInRect(const WorldPoint& centre, std::int32_t rx, int flags, std::int32_t ry)
{
    return startInRectInMap(-1, centre, rx, flags, ry);
}

Item* ItemSearch::startBetweenInMap(int map, const WorldPoint& a, const WorldPoint& b, int flags)
{
    // The corners may come in any order: x values 300 and 100 give centre 200 and radius 100. The
    // sum is taken in 64 bits because two large coordinates could overflow 32.
    const WorldPoint centre(static_cast<std::int32_t>((std::int64_t(a.x) + b.x) / 2),
                            static_cast<std::int32_t>((std::int64_t(a.y) + b.y) / 2), 0);
    const auto rx = static_cast<std::int32_t>(std::llabs(std::int64_t(a.x) - b.x) / 2);
    const auto ry = static_cast<std::int32_t>(std::llabs(std::int64_t(a.y) - b.y) / 2);
    return startInRectInMap(map, centre, rx, flags, ry);
}

Item* ItemSearch::startBetween(const WorldPoint& a, const WorldPoint& b, int flags)
{
    return startBetweenInMap(-1, a, b, flags);
}

// Serves every kind of search, since the test chosen at the start is kept in test_; the typed
// variants just forward here.
Item* ItemSearch::next()
{
    while (advance() && !matches(current_)) {
    }
    return current_;
}

Item* ItemSearch::startForTypeInMap(int map, const WorldPoint& centre, std::int32_t r, int type, int flags)
{
    centre_ = centre;
    radiusX_ = radiusY_ = r;
    typeKey_ = type & 0xFFFF;
    return start(storeOfMap(map), flags, r, r, Test::Type);
}

Item* ItemSearch::startForType(const WorldPoint& centre, std::int32_t r, int type, int flags)
{
    return startForTypeInMap(-1, centre, r, type, flags);
}

Item* ItemSearch::nextOfType()
{
    return next();
}

Item* ItemSearch::startInBoxInMap(int map, const WorldPoint& centre, std::int32_t rx, std::int32_t ry,
                                  std::int32_t rz, int flags)
{
    centre_ = centre;
    radiusX_ = rx;
    radiusY_ = ry;
    radiusZ_ = rz;
    return start(storeOfMap(map), flags, rx, ry, Test::Box);
}

// The height radius comes before ry in this parameter list but after it in the call below. Only
// the full pool is searched.
Item* ItemSearch::startInBox(const WorldPoint& centre, std::int32_t rx, std::int32_t rz, std::int32_t ry)
{
    return startInBoxInMap(-1, centre, rx, ry, rz, fullOnly);
}

Item* ItemSearch::nextInBox()
{
    return next();
}

Item* ItemSearch::startInSphereInMap(int map, const Vector3& centre, float radius, int flags)
{
    // The store is needed before start, because the cell margin depends on the elements it shows.
    MapItemStore* store = storeOfMap(map);
    sphereCentre_ = centre;
    radius_ = radius;
    centre_ = WorldPoint(centre);
    // The cells any element within reach of the sphere is filed in.
    const float reach = radius + (store ? largestElementReach(*store) : 0.0f);
    // Items are filed by their own position, while their elements can stand out into other cells,
    // so the margin includes that reach. The cap keeps the conversion to int within range.
    const auto margin = static_cast<std::int32_t>(std::min(std::ceil(reach), 1.0e9f));
    return start(store, flags, margin, margin, Test::Sphere);
}

Item* ItemSearch::startInSphere(const Vector3& centre, float radius, int flags)
{
    return startInSphereInMap(-1, centre, radius, flags);
}

Item* ItemSearch::nextInSphere()
{
    return next();
}

Item* ItemSearch::startAllInMap(int map, int flags)
{
    return start(storeOfMap(map), flags, 0, 0, Test::None);
}

// Skips the test, so it belongs with startAllInMap; on a cursor started otherwise it would also
// answer items outside the requested area.
Item* ItemSearch::nextAny()
{
    return advance();
}

int collectItemsOfTypeInMap(Item** out, int n, int map, const WorldPoint& centre, std::int32_t r, int type, int flags)
{
    ItemSearch search;
    return collect(out, n, search.startForTypeInMap(map, centre, r, type, flags), [&] { return search.nextOfType(); });
}

int collectItemsOfType(Item** out, int n, const WorldPoint& centre, std::int32_t r, int type, int flags)
{
    return collectItemsOfTypeInMap(out, n, -1, centre, r, type, flags);
}

int collectItemsOfBaseTypesInMap(Item** out, int n, int map, const WorldPoint& centre, std::int32_t r,
                                 const std::uint8_t* wanted, std::size_t wantedSize, int flags)
{
    // wanted is indexed by base type and a nonzero byte selects it. A base type at or past
    // wantedSize, or an unknown one, is not wanted.
    auto isWanted = [&](const Item* item) {
        const int base = searchBaseType(item->type());
        return base >= 0 && std::size_t(base) < wantedSize && wanted[base] != 0;
    };
    ItemSearch search;
    auto nextWanted = [&] {
        Item* item = search.next();
        while (item && !isWanted(item))
            item = search.next();
        return item;
    };
    // The first item comes from the start call and not from nextWanted, so it has to be filtered
    // separately.
    Item* first = search.startInRectInMap(map, centre, r, flags);
    while (first && !isWanted(first))
        first = search.next();
    return collect(out, n, first, nextWanted);
}

int collectItemsOfBaseTypes(Item** out, int n, const WorldPoint& centre, std::int32_t r, const std::uint8_t* wanted,
                            std::size_t wantedSize, int flags)
{
    return collectItemsOfBaseTypesInMap(out, n, -1, centre, r, wanted, wantedSize, flags);
}

int collectItemsWithTagInMap(Item** out, int n, int map, const WorldPoint& centre, std::int32_t r, int tag)
{
    ItemSearch search;
    auto nextTagged = [&] {
        Item* item = search.next();
        while (item && item->tag() != tag)
            item = search.next();
        return item;
    };
    // Only records of the full pool are compared by tag.
    Item* first = search.startInRectInMap(map, centre, r, ItemSearch::fullOnly);
    while (first && first->tag() != tag)
        first = search.next();
    return collect(out, n, first, nextTagged);
}

int collectItemsWithTag(Item** out, int n, const WorldPoint& centre, std::int32_t r, int tag)
{
    return collectItemsWithTagInMap(out, n, -1, centre, r, tag);
}

int collectNearbyDropPoints(Item** out, int n, const WorldPoint& centre)
{
    // Takes items up to 768 units away in x and in y, at any height. The sort below orders just
    // the items that fitted into out.
    const int count = collectItemsOfType(out, n, centre, dropPointReach, dropPointType, 0);
    // The search above used the current store, so the positions must be read from the same one.
    MapItemStore* store = currentItemStore;
    if (!store || count < 2)
        return count;
    std::vector<std::int64_t> distances(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t dx = std::int64_t(store->worldX(out[i])) - centre.x;
        const std::int64_t dy = std::int64_t(store->worldY(out[i])) - centre.y;
        const std::int64_t dz = std::int64_t(out[i]->z()) - centre.z;
        distances[static_cast<std::size_t>(i)] = dx * dx + dy * dy + dz * dz;
    }
    // Nearest first; equal distances keep their order.
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return distances[static_cast<std::size_t>(a)] < distances[static_cast<std::size_t>(b)];
    });
    std::vector<Item*> sorted;
    for (int i : order)
        sorted.push_back(out[i]);
    // Only the first count entries are replaced; the null entry behind them stays in place.
    std::copy(sorted.begin(), sorted.end(), out);
    return count;
}

Item* findItemOfTypeWithTag(int map, int tag, int baseType, const WorldPoint& centre, std::int32_t r)
{
    Item* found[tagSearchCapacity];
    // The array holds 254 items and the null entry, and the base type is checked afterwards, so at
    // most 254 tagged items are considered.
    const int count = collectItemsWithTagInMap(found, tagSearchCapacity, map, centre, r, tag);
    for (int i = 0; i < count; ++i)
        if (searchBaseType(found[i]->type()) == baseType)
            return found[i];
    return nullptr;
}

Item* findItemWithTag(ItemSearch& cursor, int map, int tag, int baseType)
{
    // The caller's cursor is left on the item found, so nextAny can continue from there.
    for (Item* item = cursor.startAllInMap(map, ItemSearch::fullOnly); item; item = cursor.nextAny())
        if (item->tag() == tag && searchBaseType(item->type()) == baseType)
            return item;
    return nullptr;
}

int collectShownItemsWithFlags(Item** out, int n, int map, std::uint32_t required, std::uint32_t forbidden)
{
    if (!out || n <= 0)
        return 0;
    int stored = 0;
    MapItemStore* store = ItemSearch::storeOfMap(map);
    // Items of any map but the current one have no entries in the fast area, so the result for
    // them is an empty list with its null entry.
    if (fastArea && store && store == currentItemStore) {
        fastArea->forEachEntry([&](const FastAreaEntry& entry) {
            // This only leaves the callback: the remaining entries are still visited but no longer
            // stored.
            if (stored >= n - 1)
                return;
            Item* item = entry.getItem(*store);
            // Every required bit must be set and no forbidden one: required 6 rejects flags 2 but
            // accepts 7. With both masks 0, each entry that yields an item is taken.
            if (item && (item->flags() & required) == required && !(item->flags() & forbidden))
                out[stored++] = item;
        });
    }
    out[stored] = nullptr;
    return stored;
}

int collectShownItems(Item** out, int n, int map)
{
    return collectShownItemsWithFlags(out, n, map, 0, 0);
}

namespace {

// Fills a gap with the last entry and tests that entry next, which is why i stays put. If A and D
// go from A, B, C, D, then D replaces A, C replaces D, and C, B remain. Null entries are kept, and
// slots past the returned count hold leftovers.
template <typename Goes>
int thin(Item** items, int count, Goes goes)
{
    for (int i = 0; i < count;) {
        if (items[i] && goes(items[i]))
            items[i] = items[--count];
        else
            ++i;
    }
    return count;
}

} // namespace

// Drops dormant items; it has nothing to do with compact records. No null entry is written, so the
// caller must go by the returned count.
int compactItemList(Item** items, int count)
{
    return thin(items, count, [](const Item* item) { return (item->flags() & Item::flagDormant) != 0; });
}

int removeDyingItems(Item** items, int count)
{
    return thin(items, count, [](const Item* item) {
        // Both bits have to be set, so an item that is merely dormant stays in the list.
        return (item->flags() & Item::flagsDormantAndDying) == Item::flagsDormantAndDying;
    });
}

int removeUnshownItems(Item** items, int count)
{
    return thin(items, count, [](const Item* item) { return !(item->flags() & Item::flagShown); });
}

int removeItemsWithFlags(Item** items, int count, std::uint32_t flags)
{
    // Any one of the given bits is enough to drop an item.
    const int kept = thin(items, count, [&](const Item* item) { return (item->flags() & flags) != 0; });
    // The null entry is written only when an item was dropped, because otherwise items[count]
    // might lie past the end of the array.
    if (kept < count)
        items[kept] = nullptr;
    return kept;
}
