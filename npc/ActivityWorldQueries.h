#pragma once
// What NPC code asks of the world around an NPC: the nearest (or a random) item of a base type or
// with a tag, the nearest other NPC, free lines of sight and distances folded on wrapping maps.
// Searches run on the current map's store; candidate lists live in fixed arrays and never grow.

#include <cstdint>

#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "npc/ActivityQuery.h"

class Item;

// Whether the fast-area cell under (x, y) is loaded; installed by the usecode services. Without it
// no candidate with item flag 0x40000 survives a search.
inline bool (*activityFastAreaCell)(int x, int y) = nullptr;

// The query from an item: its world position, the height of its bounds' centre and its type.
ActivityQuery queryFromItem(Item* item, std::int32_t heightBand, std::int32_t flags, Item* excluded);

// The nearest accepted item whose base type is type within the square of half size radius around
// (x, y); with pickRandom a random accepted one; null when none is accepted.
Item* findNearestItem(int type, std::int32_t radius, const ActivityQuery& query);
Item* findNearestItem(Item* item, int type, std::int32_t radius, std::int32_t heightBand, std::int32_t flags,
                      Item* excluded);
// The nearest accepted item whose tag is tag; pickRandom has no effect.
Item* findNearestTaggedItem(int tag, std::int32_t radius, const ActivityQuery& query);
Item* findNearestTaggedItem(Item* item, int tag, std::int32_t radius, std::int32_t heightBand, std::int32_t flags,
                            Item* excluded);
// As the tagged search, keeping only items whose own type is type.
Item* findNearestTaggedItemOfType(int type, int tag, std::int32_t radius, const ActivityQuery& query);
Item* findNearestTaggedItemOfType(Item* item, int type, int tag, std::int32_t radius, std::int32_t heightBand,
                                  std::int32_t flags, Item* excluded);
// findNearestItem from the item for each type of the 0-terminated list (at most maxPickTypes are
// read), then a random one of those found; null when none was.
constexpr int maxPickTypes = 64;
Item* pickRandomNearItem(const int* types, std::int32_t radius, Item* item, std::int32_t heightBand,
                         std::int32_t flags, Item* excluded);
// The nearest accepted NPC body within 2000 units (a random one with pickRandom) among the NPCs
// other than self and excludedNpc whose item is live and who are on self's map; query.excludedItem
// is not used.
Item* findNearestNpc(std::int32_t flags, int self, const ActivityQuery& query, int excludedNpc);

// True when every collision object the segment meets belongs to an item of the null-terminated
// excusedItems list or of a type in the 0-terminated excusedTypes list (either list may be null);
// an object without an item always blocks.
bool isLineClear(const Vector3& from, const Vector3& to, const Item* const* excusedItems, const int* excusedTypes);
bool isLineClearBetween(const WorldPoint& from, const WorldPoint& to, const Item* const* excusedItems,
                        const int* excusedTypes);
// The length of b - a, the short way across the seam of a wrapping current map.
float distanceBetween(const Vector3& a, const Vector3& b);
