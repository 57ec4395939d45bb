/*
 * Finds items and NPCs around a point and tests whether the line between two points is free. The
 * item searches collect candidates into a stack array and hand it to choose, which drops unwanted
 * entries, filters the rest through accepts and picks one. Overloads that take an item first turn
 * it into a query with queryFromItem. findNearestNpc walks the NPC table instead and applies its
 * own, shorter set of tests. Sight checks from both paths end in isLineClear, which asks the
 * physics world.
 */
#include "npc/ActivityWorldQueries.h"

#include <cstdlib>

#include "core/Random.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/physics/GlobalPhysics.h"
#include "npc/NPCRecord.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

namespace {

// Candidate list sizes; each array holds one more entry for the collectors' closing null.
constexpr int typeCandidates = 510;
constexpr int tagCandidates = 62;
constexpr int npcTypes = NPCRecord::tableSize;
// The square of 2000 units, compared with squared distances so that no root is needed.
constexpr std::int64_t npcSearchRangeSq = 4000000;

Vector3 pointOf(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

Vector3 searchPoint(const ActivityQuery& query)
{
    return Vector3(static_cast<float>(query.x), static_cast<float>(query.y), static_cast<float>(query.z));
}

bool dormantSurvives(const WorldPoint& at)
{
    return activityFastAreaCell && activityFastAreaCell(at.x, at.y);
}

// The first of the flag tests 16, 32 and 64 that is set.
bool passesFlagTest(const Item* candidate, std::int32_t flags)
{
    // Each test returns at once, so the flags do not combine: with rejectTaken and npcsOnly both
    // set, only the taken flag is looked at and an item that is no NPC can pass.
    if (flags & ActivityQuery::rejectTaken)
        return !(candidate->flags() & ActivityQuery::takenFlag);
    if (flags & ActivityQuery::rejectNotSolid)
        return (candidate->flags() & Item::flagSolid) != 0;
    if (flags & ActivityQuery::npcsOnly)
        return candidate->type() < NPCRecord::tableSize;
    return true;
}

// The line from the search point to the candidate (an NPC seen at the height of its bounds' centre)
// is free, excusing the candidate and the type given.
bool seesCandidate(const Vector3& from, Item* candidate, int excusedType)
{
    Vector3 to = pointOf(candidate->getWorldPosition());
    if (candidate->type() < NPCRecord::tableSize)
        to.z = candidate->getBoundsCentre().z;
    // The line ends at the candidate, whose own collision object would otherwise count as an
    // obstacle.
    const Item* items[] = {candidate, nullptr};
    const int types[] = {excusedType, 0};
    return isLineClear(from, to, items, types);
}

bool accepts(Item* candidate, const ActivityQuery& query, int exactType)
{
    const WorldPoint at = candidate->getWorldPosition();
    // The band is inclusive and measured to the candidate's position, not its centre: with query.z
    // 100 and a band of 50, a z of 150 passes and 151 fails. The subtraction is done in 64 bits,
    // so far apart heights cannot overflow.
    if (std::llabs(static_cast<long long>(query.z) - at.z) > query.heightBand)
        return false;
    if (exactType >= 0 && candidate->type() != exactType)
        return false;
    // For a dormant candidate the area cell alone decides; the shown, exclusion, flag and sight
    // tests below are not reached.
    if (candidate->flags() & Item::flagDormant)
        return dormantSurvives(at);
    if (!(candidate->flags() & Item::flagShown) || candidate == query.excludedItem
        || !passesFlagTest(candidate, query.queryFlags))
        return false;
    // The sight test comes last because it queries the physics world, so candidates refused by the
    // cheaper tests never cost one.
    return !(query.queryFlags & ActivityQuery::needLineOfSight) || seesCandidate(searchPoint(query), candidate, query.ownType);
}

std::int64_t horizontalDistanceSq(const Item* item, std::int32_t x, std::int32_t y)
{
    const WorldPoint at = item->getWorldPosition();
    // Widened before subtracting and squaring: an offset of 50,000 units already squares to
    // 2,500,000,000, beyond a signed 32-bit value.
    const std::int64_t dx = static_cast<std::int64_t>(at.x) - x, dy = static_cast<std::int64_t>(at.y) - y;
    return dx * dx + dy * dy;
}

// Applies the dropping flags and the candidate test to the count collected; the accepted ones are
// kept in order at the front. Answers the nearest (first of equals) or, with random, a random one.
Item* choose(Item** list, int count, const ActivityQuery& query, int exactType, bool random)
{
    if (query.queryFlags & ActivityQuery::dropDormant)
        count = compactItemList(list, count);
    if (query.queryFlags & ActivityQuery::dropDormantDying)
        count = removeDyingItems(list, count);
    int accepted = 0;
    // Filters in place. The write index never passes the read index, so no unread entry is
    // overwritten: of A, B, C with B refused, C moves to slot 1 and accepted ends at 2.
    for (int i = 0; i < count; ++i)
        if (accepts(list[i], query, exactType))
            list[accepted++] = list[i];
    if (accepted == 0)
        return nullptr;
    if (random)
        return list[randomBelow(accepted)];
    Item* best = list[0];
    std::int64_t bestSq = horizontalDistanceSq(best, query.x, query.y);
    for (int i = 1; i < accepted; ++i) {
        const std::int64_t sq = horizontalDistanceSq(list[i], query.x, query.y);
        // The strict comparison keeps the earlier entry on a tie, so the collector's order decides
        // between equals.
        if (sq < bestSq) {
            bestSq = sq;
            best = list[i];
        }
    }
    return best;
}

Item* findTagged(int exactType, int tag, std::int32_t radius, const ActivityQuery& query)
{
    Item* list[tagCandidates + 1];
    const int count = collectItemsWithTag(list, tagCandidates + 1, WorldPoint(query.x, query.y, query.z), radius, tag);
    // Random choice is switched off here whatever the query's flags say. An exactType of -1 lets
    // every type through accepts.
    return choose(list, count, query, exactType, false);
}

} // namespace

ActivityQuery queryFromItem(Item* item, std::int32_t heightBand, std::int32_t flags, Item* excluded)
{
    ActivityQuery query;
    // For an item that is not live, the position and own type stay as ActivityQuery initialises
    // them; the band, flags and exclusion are still filled in.
    if (Item::isLive(item)) {
        const WorldPoint at = item->getWorldPosition();
        query.x = at.x;
        query.y = at.y;
        // Height comes from the bounds' centre, so both the height band and the sight line start
        // from the middle of the item.
        query.z = WorldPoint(item->getBoundsCentre()).z;
        query.ownType = item->type();
    }
    query.heightBand = heightBand;
    query.queryFlags = flags;
    query.excludedItem = excluded;
    return query;
}

Item* findNearestItem(int type, std::int32_t radius, const ActivityQuery& query)
{
    Item* list[typeCandidates + 1];
    const int count = collectItemsOfType(list, typeCandidates + 1, WorldPoint(query.x, query.y, query.z), radius, type, 0);
    // The collector has already matched the type, so -1 turns off the exact type test in accepts.
    return choose(list, count, query, -1, (query.queryFlags & ActivityQuery::pickRandom) != 0);
}

Item* findNearestItem(Item* item, int type, std::int32_t radius, std::int32_t heightBand, std::int32_t flags,
                      Item* excluded)
{
    return findNearestItem(type, radius, queryFromItem(item, heightBand, flags, excluded));
}

Item* findNearestTaggedItem(int tag, std::int32_t radius, const ActivityQuery& query)
{
    return findTagged(-1, tag, radius, query);
}

Item* findNearestTaggedItem(Item* item, int tag, std::int32_t radius, std::int32_t heightBand, std::int32_t flags,
                            Item* excluded)
{
    return findTagged(-1, tag, radius, queryFromItem(item, heightBand, flags, excluded));
}

Item* findNearestTaggedItemOfType(int type, int tag, std::int32_t radius, const ActivityQuery& query)
{
    return findTagged(type, tag, radius, query);
}

Item* findNearestTaggedItemOfType(Item* item, int type, int tag, std::int32_t radius, std::int32_t heightBand,
                                  std::int32_t flags, Item* excluded)
{
    return findTagged(type, tag, radius, queryFromItem(item, heightBand, flags, excluded));
}

Item* pickRandomNearItem(const int* types, std::int32_t radius, Item* item, std::int32_t heightBand,
                         std::int32_t flags, Item* excluded)
{
    Item* found[maxPickTypes];
    int count = 0;
    // Each type adds at most one entry, so found cannot overflow and a type with many items nearby
    // is no likelier to be drawn than one with a single item. A type listed twice can count twice.
    // A null list finds nothing.
    for (int i = 0; types && i < maxPickTypes && types[i] != 0; ++i)
        if (Item* near = findNearestItem(item, types[i], radius, heightBand, flags, excluded))
            found[count++] = near;
    return count ? found[randomBelow(count)] : nullptr;
}

Item* findNearestNpc(std::int32_t flags, int self, const ActivityQuery& query, int excludedNpc)
{
    // The record is needed for its map number; an invalid self ends the search with null.
    const NPCRecord* own = getNpcRecord(self);
    if (!own)
        return nullptr;
    Item* list[npcTypes];
    float distances[npcTypes];
    int accepted = 0;
    const Vector3 from = searchPoint(query);
    for (int n = 0; n < npcTypes; ++n) {
        if (n == self || n == excludedNpc || npcTable[n].mapNumber != own->mapNumber)
            continue;
        Item* body = getNpcItem(n);
        if (!Item::isLive(body))
            continue;
        const std::int64_t sq = horizontalDistanceSq(body, query.x, query.y);
        // Only horizontal distance counts, the query's height band being unused. A body exactly
        // 2000 units away is kept; at 2001 the square is 4,004,001 and it is skipped.
        if (sq > npcSearchRangeSq)
            continue;
        if (body->flags() & Item::flagDormant) {
            if (!dormantSurvives(body->getWorldPosition()))
                continue;
        } else if (!(body->flags() & Item::flagShown)
                   || ((flags & ActivityQuery::needLineOfSight) && !seesCandidate(from, body, self))) {
            continue;
        }
        // list and distances are filled in step, so one index serves both. Squares up to 4,000,000
        // are exact in a float.
        list[accepted] = body;
        distances[accepted++] = static_cast<float>(sq);
    }
    if (accepted == 0)
        return nullptr;
    if (flags & ActivityQuery::pickRandom)
        return list[randomBelow(accepted)];
    int best = 0;
    for (int i = 1; i < accepted; ++i)
        if (distances[i] < distances[best])
            best = i;
    return list[best];
}

bool isLineClear(const Vector3& from, const Vector3& to, const Item* const* excusedItems, const int* excusedTypes)
{
    // Without a physics world nothing can block, so every line counts as free.
    if (!globalPhysics)
        return true;
    const std::vector<CollisionObject*> hits = globalPhysics->collisionWorld().findObjectsOnSegment(from, to, true, false);
    for (const CollisionObject* hit : hits) {
        // A hit on a part of a compound object is charged to the root's item, so excusing that
        // item covers its parts too.
        const Item* item = hit->root ? hit->root->item : hit->item;
        if (!item)
            return false;
        bool excused = false;
        for (const Item* const* i = excusedItems; i && *i && !excused; ++i)
            excused = *i == item;
        for (const int* t = excusedTypes; t && *t && !excused; ++t)
            excused = *t == item->type();
        // One obstacle that is not excused settles the answer; the remaining hits need no look.
        if (!excused)
            return false;
    }
    return true;
}

bool isLineClearBetween(const WorldPoint& from, const WorldPoint& to, const Item* const* excusedItems,
                        const int* excusedTypes)
{
    return isLineClear(pointOf(from), pointOf(to), excusedItems, excusedTypes);
}

float distanceBetween(const Vector3& a, const Vector3& b)
{
    const GameMap* map = currentGameMap();
    // Only the length is used, so the direction of the difference does not matter.
    return (map ? map->wrapDelta(b, a) : b - a).length();
}
