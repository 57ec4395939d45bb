#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/collision/FloorSpanList.h"
#include "motion/collision/TriangleTests.h"
#include "motion/collision/WorldTriangleCache.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/Item.h"
#include "world/fastarea/FastArea.h"

namespace supportqueries {

constexpr float NoFloor = std::numeric_limits<float>::max();
constexpr std::uint32_t TrianglePassable = 0x10;

bool isCreature(const Item* item)
{
    return item && item->type() < 512;
}

} // namespace supportqueries

struct CollisionObject::ProbePlan {
    std::vector<CollisionPair*> dropThere;
    std::vector<CollisionPair*> dropBack;
    // The objects paired with on the way there, and on the way back, in the order of pairing, each
    // with true when this object comes first in the exchange that pairs them.
    std::vector<std::pair<CollisionObject*, bool>> met;
    std::vector<std::pair<CollisionObject*, bool>> remade;
    std::vector<CollisionObject*> passed;
    void clear()
    {
        dropThere.clear();
        dropBack.clear();
        met.clear();
        remade.clear();
    }
};

CollisionObject* CollisionObject::findSupport(float drop)
{
    const Item* owner = root->item;
    if (!owner || owner->type() > 511) {
        support = nullptr;
        flags &= ~FlagSupportStale;
        if (!model)
            return nullptr;
        const Vector3 kept = model->getPosition();
        const Vector3 keptCollision = model->previousPosition;
        model->setPosition(kept.x, kept.y, kept.z - drop);
        model->previousPosition = keptCollision.plusZ(-drop);
        updatePosition();
        if (!testFit(false, false)) {
            for (CollisionPair* p = pairs; p; p = p->nextOf(this)) {
                if (p->contact.flags & PairContact::FlagBlocking) {
                    support = p->partnerOf(this);
                    break;
                }
            }
        }
        model->setPosition(kept.x, kept.y, kept.z);
        model->previousPosition = keptCollision;
        updatePosition();
    } else if (flags & FlagSupportStale) {
        updateCylinderContacts();
    }
    return support;
}

void CollisionObject::updateCylinderContacts()
{
    if (!root->item || !model)
        return;
    for (ContactRecord* r = contacts; r; r = r->next)
        r->flags &= ~ContactRecord::FlagTouching;
    radius = characterRadius();
    height = model->cylinderHeight + 5.0f;
    const Vector3 base = model->previousPosition;
    support = nullptr;
    flags &= ~FlagSupportStale;
    float best = -1.0f;
    for (CollisionPair* p = pairs; p; p = p->nextOf(this)) {
        CollisionObject* partner = p->partnerOf(this);
        Item* partnerItem = partner->root->item;
        if (!partnerItem)
            continue;
        clearContactActive(partnerItem);
        if (partner->flags & FlagOverlapBox) {
            if (keysOverlap(*partner) && zMin < partner->zMax && partner->zMin < zMax)
                addContact(partner->item, ContactRecord::FlagOverlapBox, 0);
            continue;
        }
        if (!partner->isMesh() || !partner->node)
            continue;
        WorldTriangleCache* cache = partner->meshRef ? &partner->worldTriangles() : nullptr;
        for (const CandidateTriangle& c : p->contact.candidates) {
            const Matrix34& world = partner->node->worldTransform;
            const bool held = cache && cache->holds(*c.mesh);
            if (held ? cache->clearOfColumn(c.triangle, base, radius)
                     : triangleClearOfColumn(*c.mesh, c.triangle, world, base, radius))
                continue;
            WorldTriangle made;
            const WorldTriangle& t = held ? cache->triangle(c.triangle) : (made = worldTriangle(*c.mesh, c.triangle, world));
            float low, high, slope;
            Vector3 normal;
            if (!(held ? cylinderColumnTriangleSpan(base, t, cache->column(c.triangle), radius, low, high, slope, normal)
                       : cylinderColumnTriangleSpan(base, t, radius, low, high, slope, normal)))
                continue;
            if (t.flags & supportqueries::TrianglePassable) {
                if (high > base.z && low < base.z + height) {
                    addContact(partnerItem, ContactRecord::FlagFullFit, 0);
                    break;
                }
                continue;
            }
            if (high > best && high <= base.z + height) {
                best = high;
                if (high > base.z - height)
                    support = partner;
            }
        }
    }
}

namespace supportqueries {

CollisionObject::StandingOnCharacter standingOnCharacter = nullptr;

} // namespace supportqueries

void CollisionObject::setStandingOnCharacter(StandingOnCharacter query)
{
    supportqueries::standingOnCharacter = query;
}

bool CollisionObject::hasStandingOnCharacter() { return supportqueries::standingOnCharacter != nullptr; }

float CollisionObject::findFloor(float& slope, Vector3& normal, std::uint32_t& outFlags)
{
    return queryFloor(slope, normal, outFlags, nullptr);
}

float CollisionObject::queryFloor(float& slope, Vector3& normal, std::uint32_t& outFlags,
                                  const std::int32_t* probeKeys, const ProbePlan* plan)
{
    outFlags = 0;
    flags &= ~FlagWatchedOverlap;
    float onCharacter = 0.0f;
    if (supportqueries::standingOnCharacter && root->item &&
        supportqueries::standingOnCharacter(root->item, onCharacter)) {
        outFlags = 0x1;
        return onCharacter;
    }
    if (!(probeKeys ? activateCellsUnder(probeKeys) : activateOwnCells()))
        return supportqueries::NoFloor;
    enterForQuery();
    if (!model)
        return supportqueries::NoFloor;
    position = model->previousPosition;
    if (node && outsideMap(position))
        return supportqueries::NoFloor;
    FloorSpanList list(position.z, model->cylinderHeight);
    std::int32_t held[4];
    for (int i = 0; probeKeys && i < 4; ++i) {
        held[i] = ends[i].key;
        ends[i].key = probeKeys[i];
    }
    const auto addPair = [&](CollisionPair* p) {
        if (p->contact.flags & PairContact::FlagExcluded)
            return;
        CollisionObject* partner = p->partnerOf(this);
        if (!(partner->flags & (FlagNonSolid | FlagOverlapBox)))
            addFloorOf(partner, p->contact, list);
    };
    CollisionPair* p = pairs;
    // The pairs made there stand first, the last made first; an unpaired partner is read in its
    // pair's place (its pair would not be excluded: the two have other roots).
    for (std::size_t i = plan ? plan->met.size() : 0; i-- > 0;) {
        CollisionObject* partner = plan->met[i].first;
        if (!floorOnlyPartner(*partner)) {
            addPair(p);
            p = p->nextOf(this);
        } else if (!(partner->flags & (FlagNonSolid | FlagOverlapBox))) {
            addCharacterFloorOf(partner, list);
        }
    }
    for (; p; p = p->nextOf(this))
        addPair(p);
    for (int i = 0; probeKeys && i < 4; ++i)
        ends[i].key = held[i];
    slope = list.slope;
    normal = list.normal;
    if (supportqueries::isCreature(list.item) && list.item->type() != 185)
        outFlags |= 0x1;
    if (list.floor == -1.0f && root->item && (root->item->type() == 0 || root->item->type() == 185)) {
        flags |= FlagNotInLists;
        return position.z;
    }
    return list.floor;
}

void CollisionObject::addFloorOf(CollisionObject* partner, PairContact& contact, FloorSpanList& list)
{
    Item* partnerItem = partner->root->item;
    if (partnerItem && (partnerItem->type() == 185 || partnerItem->type() == 4128)) {
        std::fill(std::begin(contact.cursors), std::end(contact.cursors), 0);
        contact.refreshCandidates();
    }
    if (partner->isCharacterShape()) {
        addCharacterFloorOf(partner, list);
        return;
    }
    const float r = floorColumnRadius();
    if (!partner->node || !partner->meshRef)
        return;
    const Matrix34& world = partner->node->worldTransform;
    WorldTriangleCache& cache = partner->worldTriangles();
    const auto addTriangle = [&](const MeshBuffer& mesh, int index) {
        const bool held = cache.holds(mesh);
        if (held ? cache.clearOfColumn(index, position, r) : triangleClearOfColumn(mesh, index, world, position, r))
            return;
        WorldTriangle made;
        const WorldTriangle& t = held ? cache.triangle(index) : (made = worldTriangle(mesh, index, world));
        if (t.flags & supportqueries::TrianglePassable)
            return;
        float low, high, triangleSlope;
        Vector3 up;
        if (held ? cylinderColumnTriangleSpan(position, t, cache.column(index), r, low, high, triangleSlope, up)
                 : cylinderColumnTriangleSpan(position, t, r, low, high, triangleSlope, up))
            list.add(high, low, triangleSlope, up, partnerItem);
    };
    const Quaternion& q = partner->model->getOrientation();
    if (std::fabs(q.w) > 0.7f && std::fabs(q.w) < 0.72f && q.z == 0.0f) {
        for (int i = 0; i < partner->meshRef->triangleCount(); ++i)
            addTriangle(*partner->meshRef, i);
    } else {
        for (const CandidateTriangle& c : contact.candidates)
            addTriangle(*c.mesh, c.triangle);
    }
}

void CollisionObject::addCharacterFloorOf(CollisionObject* partner, FloorSpanList& list)
{
    Item* partnerItem = partner->root->item;
    const float r = floorColumnRadius();
    const bool sphere = partner->flags & FlagSphere;
    const Vector3 at = sphere && partner->node && partner->meshRef
                           ? partner->node->worldTransform * partner->meshRef->centre
                           : partner->getModelPosition();
    const float reach = r + partner->characterRadius();
    const float dx = at.x - position.x;
    const float dy = at.y - position.y;
    if (dx * dx + dy * dy < reach * reach) {
        list.add(static_cast<float>(partner->zMax - 5), static_cast<float>(partner->zMin), 0.0f, Vector3(0, 0, 1),
                 partnerItem);
        if (partnerItem && partnerItem->type() == watchedType)
            flags |= FlagWatchedOverlap;
    }
}

bool CollisionObject::floorOnlyPartner(const CollisionObject& partner) const
{
    const Item* partnerItem = partner.root->item;
    return partner.isCharacterShape() && !((flags | partner.flags) & NeverFinishedMask) &&
           !(partnerItem && (partnerItem->type() == 185 || partnerItem->type() == 4128));
}

namespace supportqueries {

// Which of the four strict end orders that make two key boxes overlap hold for keys against b:
// bit 0 keys' x minimum below b's x maximum, bit 1 b's x minimum below keys' x maximum, bits 2
// and 3 the same on y. All four: the boxes overlap.
unsigned overlapOrders(const std::int32_t keys[4], const CollisionObject& b)
{
    using O = CollisionObject;
    return unsigned{keys[O::XMin] < b.ends[O::XMax].key} | unsigned{b.ends[O::XMin].key < keys[O::XMax]} << 1 |
           unsigned{keys[O::YMin] < b.ends[O::YMax].key} << 2 | unsigned{b.ends[O::YMin].key < keys[O::YMax]} << 3;
}

} // namespace supportqueries

// Each order of a pair flips at most once each way. An order flipping off ends a pair whose boxes
// then do not overlap (unless its flags keep it: never finished, excluded); a pair ended is freed
// at the next refresh: going there before the query, coming back after it. An order flipping on
// begins a pair whose boxes then overlap, or keeps a finished one. Finished pairs go there.
bool CollisionObject::planProbe(const std::int32_t probeKeys[4], ProbePlan& plan) const
{
    plan.clear();
    // Objects are marked with this plan's serial as they are found, so that each is looked up in
    // the plan's lists at once.
    static std::uint64_t serial = 0;
    const std::uint64_t mark = ++serial;
    const auto marked = [mark](const CollisionObject& o, int list) { return o.probeMarks[list] == mark; };
    const std::int32_t here[4] = {ends[XMin].key, ends[YMin].key, ends[XMax].key, ends[YMax].key};
    const auto pairs = [&](const CollisionObject& b) { return CollisionWorld::pairDiscovery && shouldCollide(b); };
    for (CollisionPair* p = this->pairs; p; p = p->nextOf(this)) {
        const CollisionObject& partner = *p->partnerOf(this);
        const unsigned before = supportqueries::overlapOrders(here, partner);
        const unsigned after = supportqueries::overlapOrders(probeKeys, partner);
        const bool kept =
            ((flags | partner.flags) & NeverFinishedMask) || (p->contact.flags & PairContact::FlagExcluded);
        if (p->contact.finished()) {
            if (after == 0xf && (~before & after) && pairs(partner))
                return false;
            plan.dropThere.push_back(p);
            partner.probeMarks[ProbeDropped] = mark;
        } else if (before == after || kept) {
        } else if (before & ~after) {
            plan.dropThere.push_back(p);
            partner.probeMarks[ProbeDropped] = mark;
        } else {
            plan.dropBack.push_back(p);
        }
    }
    // An end passing one of the other kind flips an order on: a minimum end moving down or a
    // maximum end moving up on the way there, the others on the way back (which meets the passed
    // ends in the reverse order).
    for (int i = 0; i < 4; ++i) {
        if (probeKeys[i] == here[i])
            continue;
        const bool minimum = ends[i].isMinimum();
        const bool down = probeKeys[i] < here[i];
        const bool there = minimum == down;
        const std::int32_t* arrived = there ? probeKeys : here;
        plan.passed.clear();
        for (const CollisionEndpoint* e = down ? ends[i].prev : ends[i].next; e; e = down ? e->prev : e->next) {
            if (e->owner == this)
                continue;
            if (down ? e->key <= probeKeys[i] : e->key >= probeKeys[i])
                break;
            CollisionObject* b = e->owner;
            if (e->isMinimum() != minimum && supportqueries::overlapOrders(arrived, *b) == 0xf && pairs(*b))
                plan.passed.push_back(b);
        }
        if (there) {
            for (CollisionObject* b : plan.passed) {
                if (!marked(*b, ProbeMet) && !findPair(b)) {
                    plan.met.emplace_back(b, !down);
                    b->probeMarks[ProbeMet] = mark;
                }
            }
            continue;
        }
        // Paired again on the way back: not paired, or paired by a pair ended there.
        for (auto it = plan.passed.rbegin(); it != plan.passed.rend(); ++it) {
            CollisionObject* b = *it;
            if (!marked(*b, ProbeRemade) && (marked(*b, ProbeDropped) || !findPair(b))) {
                plan.remade.emplace_back(b, down);
                b->probeMarks[ProbeRemade] = mark;
            }
        }
    }
    return true;
}

void CollisionObject::refreshCandidatesAt(const std::int32_t keys[4])
{
    std::int32_t held[4];
    for (int i = 0; i < 4; ++i) {
        held[i] = ends[i].key;
        ends[i].key = keys[i];
    }
    for (CollisionPair* p = pairs; p; p = p->nextOf(this))
        p->contact.refreshCandidates();
    for (int i = 0; i < 4; ++i)
        ends[i].key = held[i];
}

Vector3 CollisionObject::carriedBy(const Vector3& point, const Vector3& from) const
{
    // A cylinder's pairs read its model's collision position, which the probe moves.
    return (flags & FlagCylinder) ? Vector3() : point - from;
}

float CollisionObject::findFloorAt(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& outFlags)
{
    const Vector3 was = model->previousPosition;
    const std::int32_t here[4] = {ends[XMin].key, ends[YMin].key, ends[XMax].key, ends[YMax].key};
    const std::int32_t hereZ[2] = {zMin, zMax};
    float keptBox[6];
    std::copy(std::begin(localBox), std::end(localBox), keptBox);
    const Vector3 keptPosition = position;
    const auto restoreKeys = [&](const float box[6]) {
        for (int i = 0; i < 4; ++i)
            ends[i].key = here[i];
        zMin = hereZ[0];
        zMax = hereZ[1];
        std::copy(box, box + 6, localBox);
    };
    // The keys where the object stands must be those its ends are sorted by.
    bool inPlace = world && !(flags & (FlagFirstPlacement | FlagFixedBounds | FlagOverlapBox)) && isFinite(point) &&
                   isFinite(was);
    if (inPlace) {
        writeKeysAt(was);
        inPlace = std::equal(std::begin(here), std::end(here), std::begin(ends),
                             [](std::int32_t key, const CollisionEndpoint& end) { return key == end.key; }) &&
                  zMin == hereZ[0] && zMax == hereZ[1];
    }
    float hereBox[6];
    std::copy(std::begin(localBox), std::end(localBox), hereBox);
    const Vector3 herePosition = position;
    std::int32_t probeKeys[4] = {};
    // Reused from probe to probe for its storage.
    static thread_local ProbePlan plan;
    if (inPlace) {
        model->previousPosition = point;
        writeKeysAt(point);
        for (int i = 0; i < 4; ++i)
            probeKeys[i] = ends[i].key;
        restoreKeys(hereBox);
        // Cells made active by the query would enter the lists beside the object's ends: where
        // any is not active yet, or the lists wait for a full sort, the object moves there.
        inPlace = !world->needsFullSort &&
                  (!fastArea || fastArea->cellsActive(static_cast<float>(probeKeys[XMin] >> 1),
                                                      static_cast<float>(probeKeys[YMin] >> 1),
                                                      static_cast<float>(probeKeys[XMax] >> 1),
                                                      static_cast<float>(probeKeys[YMax] >> 1))) &&
                  planProbe(probeKeys, plan);
        if (!inPlace)
            model->previousPosition = was;
    }
    if (!inPlace) {
        restoreKeys(keptBox);
        position = keptPosition;
        return findFloorAtByMoving(point, slope, normal, outFlags);
    }
    // As moving there and back would: pairs ended and begun there, the candidates refreshed there,
    // the query, pairs ended and begun on the way back, the candidates refreshed here, the ends put
    // at their places among equal keys.
    for (CollisionPair* p : plan.dropThere)
        p->unlinkAndFree();
    for (const auto& [b, first] : plan.met)
        if (!floorOnlyPartner(*b))
            first ? CollisionPair::create(this, b) : CollisionPair::create(b, this);
    probeOffset = carriedBy(point, was);
    refreshCandidatesAt(probeKeys);
    const float floor = queryFloor(slope, normal, outFlags, probeKeys, &plan);
    probeOffset = Vector3();
    model->previousPosition = was;
    position = herePosition;
    for (CollisionPair* p : plan.dropBack)
        p->unlinkAndFree();
    for (const auto& [b, first] : plan.met)
        if (CollisionPair* p = floorOnlyPartner(*b) ? nullptr : findPair(b);
            p && !((flags | b->flags) & NeverFinishedMask))
            p->unlinkAndFree();
    for (const auto& [b, first] : plan.remade)
        first ? CollisionPair::create(this, b) : CollisionPair::create(b, this);
    plan.clear();
    refreshCandidatesAt(here);
    resortEnds();
    return floor;
}

bool CollisionObject::followsCollisionPosition() const
{
    // An object that is not active or not in the lists enters them on the query, reading its
    // collision node's transform.
    return model && root == this && !nextPart && (flags & FlagCylinder) && (flags & FlagActive) &&
           !(flags & (FlagOverlapBox | FlagNotInLists));
}

float CollisionObject::findFloorAtByMoving(const Vector3& point, float& slope, Vector3& normal,
                                           std::uint32_t& outFlags)
{
    const Vector3 was = model->previousPosition;
    model->previousPosition = point;
    probeOffset = carriedBy(point, was);
    placeKeysAt(point);
    const float floor = findFloor(slope, normal, outFlags);
    probeOffset = Vector3();
    model->previousPosition = was;
    placeKeysAt(was);
    return floor;
}
