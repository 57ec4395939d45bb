#pragma once
// Item searches over the cell lists of a map's store: a cursor that yields matching items one at a
// time, collectors that fill caller arrays, walks of the fast area's shown items, and list
// thinning. Only items filed in cell lists are found, never items inside containers. A cursor
// lives for one search; between two steps the caller neither moves nor destroys the current item.

#include <cstddef>
#include <cstdint>

#include "core/Vector3.h"
#include "core/WorldPoint.h"

class Item;
class ItemPagePool;
class MapItemStore;

class ItemSearch {
public:
    // flags & 3: 1 full records only, 2 compact records only, else full then compact.
    static constexpr int poolMask = 3;
    static constexpr int fullOnly = 1;
    static constexpr int compactOnly = 2;
    // Compare the item's own type instead of its type's base type.
    static constexpr int exactType = 4;

    // Items whose world position lies within rx of the centre in x and ry in y (ry below 0: rx);
    // z is ignored. Bounds are inclusive.
    Item* startInRect(const WorldPoint& centre, std::int32_t rx, int flags, std::int32_t ry = -1);
    Item* startInRectInMap(int map, const WorldPoint& centre, std::int32_t rx, int flags, std::int32_t ry = -1);
    Item* startBetween(const WorldPoint& a, const WorldPoint& b, int flags);
    Item* startBetweenInMap(int map, const WorldPoint& a, const WorldPoint& b, int flags);
    Item* next();
    // The square of half size r; the type's base type (or with exactType the type) matches.
    Item* startForType(const WorldPoint& centre, std::int32_t r, int type, int flags);
    Item* startForTypeInMap(int map, const WorldPoint& centre, std::int32_t r, int type, int flags);
    Item* nextOfType();
    // The box of half sizes rx, ry, rz; z compared as a 16-bit difference. The current-map form
    // searches full records only.
    Item* startInBox(const WorldPoint& centre, std::int32_t rx, std::int32_t rz, std::int32_t ry);
    Item* startInBoxInMap(int map, const WorldPoint& centre, std::int32_t rx, std::int32_t ry, std::int32_t rz,
                          int flags);
    Item* nextInBox();
    // Items shown in the fast area whose element comes within radius of the point.
    Item* startInSphere(const Vector3& centre, float radius, int flags);
    Item* startInSphereInMap(int map, const Vector3& centre, float radius, int flags);
    Item* nextInSphere();
    // Every item of the map.
    Item* startAllInMap(int map, int flags);
    Item* nextAny();

    // The store of a map number (the current store for the current forms); null when not loaded.
    static MapItemStore* storeOfMap(int map);

private:
    enum class Test { None, Rect, Type, Box, Sphere };

    Item* start(MapItemStore* store, int flags, std::int32_t rx, std::int32_t ry, Test test);
    Item* advance();
    // The head of the current cell's list or of the next non-empty cell; null when the pools are
    // walked.
    Item* seekCell();
    bool matches(const Item* item);

    MapItemStore* store_ = nullptr;
    ItemPagePool* pool_ = nullptr;
    ItemPagePool* secondPool_ = nullptr;
    int flags_ = 0;
    std::int32_t firstColumn_ = 0, firstRow_ = 0, lastColumn_ = -1, lastRow_ = -1;
    std::int32_t column_ = 0, row_ = 0;
    Item* current_ = nullptr;
    std::uint32_t steps_ = 0;
    WorldPoint centre_;
    Vector3 sphereCentre_;
    std::int32_t radiusX_ = 0, radiusY_ = 0, radiusZ_ = 0;
    float radius_ = 0.0f;
    int typeKey_ = 0;
    Test test_ = Test::None;
};

// Collectors: fill out with at most n - 1 items and a null entry; answer the number stored.
int collectItemsOfType(Item** out, int n, const WorldPoint& centre, std::int32_t r, int type, int flags);
int collectItemsOfTypeInMap(Item** out, int n, int map, const WorldPoint& centre, std::int32_t r, int type, int flags);
// Items whose base type has a non-zero byte in wanted (indexed by base type, wantedSize bytes).
int collectItemsOfBaseTypes(Item** out, int n, const WorldPoint& centre, std::int32_t r, const std::uint8_t* wanted,
                            std::size_t wantedSize, int flags);
int collectItemsOfBaseTypesInMap(Item** out, int n, int map, const WorldPoint& centre, std::int32_t r,
                                 const std::uint8_t* wanted, std::size_t wantedSize, int flags);
// Full records whose tag equals tag.
int collectItemsWithTag(Item** out, int n, const WorldPoint& centre, std::int32_t r, int tag);
int collectItemsWithTagInMap(Item** out, int n, int map, const WorldPoint& centre, std::int32_t r, int tag);
// Drop points (base type 5778) within 768 of the point on the current map, nearest first.
int collectNearbyDropPoints(Item** out, int n, const WorldPoint& centre);

// Among the first 254 items with the tag in the square, the first of the base type.
Item* findItemOfTypeWithTag(int map, int tag, int baseType, const WorldPoint& centre, std::int32_t r);
// The first full record of the map with the tag and base type.
Item* findItemWithTag(ItemSearch& cursor, int map, int tag, int baseType);

// The items of the fast area's cells on the map whose flag word has every required bit and none
// of the forbidden ones; at most n - 1 items and a null entry. Answers the number stored.
int collectShownItemsWithFlags(Item** out, int n, int map, std::uint32_t required, std::uint32_t forbidden);
int collectShownItems(Item** out, int n, int map);

// List thinning: a removed entry takes the last one's place. Each answers the new count.
int compactItemList(Item** items, int count);
int removeDyingItems(Item** items, int count);
int removeUnshownItems(Item** items, int count);
// On a null-terminated list: the freed last slot is set to null.
int removeItemsWithFlags(Item** items, int count, std::uint32_t flags);
