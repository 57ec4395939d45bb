/*
 * Keeps a collision object's four ends in the world's x and y lists and holds the pairs and
 * contact records that follow from them. An object enters by enterLists, which parks its ends at
 * the front and then brings them to their real keys, so that passing other ends creates pairs.
 * Moves by resort report crossings one by one; the insert methods instead take ends out, place
 * them by key and look for partners afterwards. refreshPairs then frees finished pairs and
 * refreshes the others.
 */
#include "motion/collision/CollisionObject.h"
#include "scene/MeshBuffer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ScalarMath.h"
#include "motion/collision/CollisionShapes.h"
#include "scene/Element.h"

#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/collision/WorldTriangleCache.h"
#include "world/Item.h"
#include "world/Type.h"

CollisionObject::CollisionObject() = default;
// The default destructor frees neither pairs nor contact records, which hang on raw pointers;
// freePairsAndContacts does that.
CollisionObject::~CollisionObject() = default;

WorldTriangleCache& CollisionObject::worldTriangles()
{
    if (!worldTriangles_)
        worldTriangles_ = std::make_unique<WorldTriangleCache>();
    // The cache is bound again on each call, so it follows the present mesh and transform. Both
    // meshRef and node must be set.
    worldTriangles_->bind(*meshRef, node->worldTransform);
    return *worldTriangles_;
}

std::uint64_t CollisionObject::noteNodeTransform()
{
    const Matrix34& world = node->worldTransform;
    // Serial 0 means that no transform was noted yet, so the first call gives 1. A change of the
    // bits raises the number and marks the stored inverse as outdated.
    if (!localFrame.serial || std::memcmp(localFrame.world.m, world.m, sizeof world.m) != 0) {
        localFrame.world = world;
        ++localFrame.serial;
        localFrame.inverted = false;
    }
    return localFrame.serial;
}

CollisionObject* CollisionObject::ofModel(const Element* model)
{
    return model ? static_cast<CollisionObject*>(model->collisionBody) : nullptr;
}

CollisionObject* CollisionObject::ofShownItem(Item* item)
{
    if (!Item::isLive(item) || !(item->flags() & Item::flagShown))
        return nullptr;
    return ofModel(item->getElement());
}

const Type* CollisionObject::itemType() const
{
    // A part answers with the type of its root's item.
    const Item* owner = root->item;
    return owner ? Type::get(owner->type()) : nullptr;
}

bool CollisionObject::keysOverlap(const CollisionObject& o) const
{
    // A box ending at 10 has maximum key 20 and one starting at 10 has minimum key 21, so they do
    // not overlap; with an end at 11, key 22, they do.
    return ends[XMin].key < o.ends[XMax].key && o.ends[XMin].key < ends[XMax].key && ends[YMin].key < o.ends[YMax].key &&
           o.ends[YMin].key < ends[YMax].key;
}

bool CollisionObject::shouldCollide(const CollisionObject& other) const
{
    if (!((flags | other.flags) & FlagActive))
        return false;
    if (root == other.root)
        return false;
    const Type* mine = itemType();
    const Type* theirs = other.itemType();
    // True for an object without item or type, and for an immovable type outside the first
    // npcTypeCount types. The rule is applied in both directions, so the answer does not depend on
    // which object asks.
    const auto blocksKind2 = [](const CollisionObject& o, const Type* t) {
        return !o.root->item || !t || (o.root->item->type() < Type::npcTypeCount ? false : t->weight == Type::weightImmovable);
    };
    if (blocksKind2(*this, mine) && theirs && (theirs->flags & 0x2))
        return false;
    if (blocksKind2(other, theirs) && mine && (mine->flags & 0x2))
        return false;
    return !(mine && theirs && (mine->flags & 0x4) && (theirs->flags & 0x4));
}

CollisionPair* CollisionObject::findPair(const CollisionObject* other) const
{
    // Each side keeps a mask of the buckets its partners fall into, so one clear bit proves there
    // is no pair. Partners can share a bucket, so set bits prove nothing and the shorter of the
    // two pair lists is searched.
    if (!other || !(partnerMask >> partnerBucket(other) & 1) || !(other->partnerMask >> partnerBucket(this) & 1))
        return nullptr;
    const bool fromOther = other->pairCount < pairCount;
    const CollisionObject* from = fromOther ? other : this;
    const CollisionObject* partner = fromOther ? this : other;
    for (CollisionPair* p = from->pairs; p; p = p->nextOf(from))
        if (p->partnerOf(from) == partner)
            return p;
    return nullptr;
}

void CollisionObject::addPartner(const CollisionObject* partner)
{
    const int bucket = partnerBucket(partner);
    ++pairCount;
    ++partnerCounts[bucket];
    partnerMask |= std::uint64_t{1} << bucket;
}

void CollisionObject::removePartner(const CollisionObject* partner)
{
    const int bucket = partnerBucket(partner);
    --pairCount;
    // The bit goes only with the last partner of its bucket: with two partners in bucket 5,
    // removing one leaves a count of 1 and the bit set.
    if (--partnerCounts[bucket] == 0)
        partnerMask &= ~(std::uint64_t{1} << bucket);
}

void CollisionObject::resortEnds()
{
    // Minimum ends come before maximum ends in the array, and resort relies on that: a minimum may
    // pass its own maximum, whose turn then puts it behind again. All keys must be set beforehand.
    for (CollisionEndpoint& end : ends)
        end.resort();
}

void CollisionObject::refreshContacts()
{
    // Sorting comes first, as it marks and creates the pairs that refreshPairs then frees or
    // refreshes.
    resortEnds();
    refreshPairs();
}

void CollisionObject::refreshPairs()
{
    for (CollisionPair* p = pairs; p;) {
        CollisionPair* following = p->nextOf(this);
        if (p->contact.finished())
            p->unlinkAndFree();
        else
            p->contact.refreshCandidates();
        p = following;
    }
}

void CollisionObject::resortEndpoints()
{
    if (world)
        world->rebuildPending = 1;
    insertChainEndpoints();
}

void CollisionObject::unlinkEnd(int i)
{
    CollisionEndpoint& end = ends[i];
    if (world) {
        CollisionEndpoint*& anchor = (i & 1) ? world->yAnchor : world->xAnchor;
        // The anchor must stay on a linked end, so it moves to a neighbour before the links are
        // cleared. It becomes null when the last end leaves, which placeEndsFrom reads as an empty
        // list.
        if (anchor == &end)
            anchor = end.next ? end.next : end.prev;
    }
    end.unlink();
}

void CollisionObject::unlinkEnds()
{
    for (int i = 0; i < 4; ++i)
        unlinkEnd(i);
}

void CollisionObject::insertEndpoints()
{
    CollisionEndpoint* starts[4];
    takeEndsOut(starts, false);
    placeEndsFrom(starts);
    pairWithinInterval();
}

void CollisionObject::insertChainEndpoints()
{
    // Every part's ends leave the lists before any is placed: a part placed while a sibling's ends
    // still lie at places their new keys do not fit would be sorted against them.
    thread_local std::vector<std::array<CollisionEndpoint*, 4>> starts;
    starts.clear();
    for (CollisionObject* o = this; o; o = o->nextPart)
        o->takeEndsOut(starts.emplace_back().data(), true);
    std::size_t i = 0;
    for (CollisionObject* o = this; o; o = o->nextPart) {
        o->placeEndsFrom(starts[i++].data());
        o->pairWithinInterval();
    }
}

void CollisionObject::takeEndsOut(CollisionEndpoint* starts[4], bool wholeChain)
{
    // An end that is about to leave cannot serve as a starting point, so the search skips the
    // object's own ends, or those of the whole chain.
    const auto taken = [&](const CollisionEndpoint* e) {
        return wholeChain ? e->owner->root == root : e->owner == this;
    };
    // All four starting points are found before the first end is unlinked, since they are reached
    // through its links. A null start means that no other end remains on that axis.
    for (int i = 0; i < 4; ++i) {
        CollisionEndpoint* e = ends[i].prev;
        while (e && taken(e))
            e = e->prev;
        if (!e)
            for (e = ends[i].next; e && taken(e); e = e->next) {
            }
        starts[i] = e;
    }
    for (int i = 0; i < 4; ++i)
        unlinkEnd(i);
}

void CollisionObject::placeEndsFrom(CollisionEndpoint* const starts[4])
{
    for (int i = 0; i < 4; ++i) {
        CollisionEndpoint& end = ends[i];
        CollisionEndpoint*& anchor = (i & 1) ? world->yAnchor : world->xAnchor;
        if (!anchor) {
            anchor = &end;
            continue;
        }
        CollisionEndpoint* e = starts[i] ? starts[i] : anchor;
        // Either direction leads to the same place, behind equal keys: in 4, 9, 9, 12 a new 9 goes
        // before the 12 whether the walk starts at 4 or at 12. Equal keys are of one kind, so
        // their order affects no pair.
        if (e->key > end.key) {
            while (e->prev && e->prev->key > end.key)
                e = e->prev;
            end.insertBefore(e);
            continue;
        }
        while (e->next && e->next->key <= end.key)
            e = e->next;
        end.insertAfter(e);
    }
}

void CollisionObject::pairWithinInterval()
{
    for (CollisionEndpoint* e = ends[XMin].next; e && e != &ends[XMax]; e = e->next) {
        CollisionObject* o = e->owner;
        if (o->root == root || !(o->flags & FlagInLists) || !keysOverlap(*o) || !shouldCollide(*o))
            continue;
        // An object with both x ends inside the interval is met twice; the lookup keeps the second
        // meeting from creating another pair.
        CollisionPair* pair = findPair(o);
        if (!pair)
            pair = CollisionPair::create(this, o);
        pair->contact.flags &= ~PairContact::FlagFinished;
        pair->contact.refreshCandidates();
    }
}

void CollisionObject::firstPlacement()
{
    for (int axis = 0; axis < 2; ++axis) {
        CollisionEndpoint& low = ends[axis];
        CollisionEndpoint& high = ends[axis + 2];
        const std::int32_t key = low.key;
        const auto opens = [&](const CollisionEndpoint* e) {
            return e->owner != this && e->isMinimum() && e->owner->ends[axis + 2].key > key;
        };
        CollisionEndpoint* found = nullptr;
        // The walk runs on to the head and keeps the last match, so found is the earliest minimum
        // whose interval still reaches past this object's low key.
        for (CollisionEndpoint* e = low.prev; e; e = e->prev)
            if (opens(e))
                found = e;
        for (CollisionEndpoint* e = low.next; e && !found; e = e->next) {
            if (e->owner == this)
                continue;
            if (opens(e))
                found = e;
            else if (!e->isMinimum() && e->key > key)
                found = &e->owner->ends[axis];
        }
        if (!found)
            continue;
        CollisionEndpoint*& anchor = axis ? world->yAnchor : world->xAnchor;
        if (anchor == &low || anchor == &high)
            anchor = found;
        // Low goes in first and high after it, which leaves them side by side directly before
        // found. Their keys are unchanged, so the list is out of key order here until the ends are
        // sorted again.
        for (CollisionEndpoint* end : {&low, &high}) {
            end->unlink();
            end->insertBefore(found);
        }
    }
}

void CollisionObject::enterLists()
{
    if (!(flags & FlagNotInLists))
        return;
    // These keys sort before those of coordinates from 0 up, and clear the object of its old
    // overlaps before it is placed anew.
    ends[XMin].key = ends[YMin].key = -3;
    ends[XMax].key = ends[YMax].key = -2;
    if (!sendEndsToFront())
        resortEnds();
    refreshPairs();
    if (model)
        model->updateTransforms();
    Vector3 at = nodePosition();
    // Coordinates are cut toward zero, and the height is also wrapped to 16 bits: 40000 becomes
    // -25536.
    at.set(std::trunc(at.x), std::trunc(at.y), static_cast<float>(static_cast<std::int16_t>(truncateToInt32(at.z))));
    if (isFinite(at)) {
        position = at;
        computeBounds(at);
    }
    if (!bringEndsFromFront())
        resortEnds();
    refreshPairs();
    // The flags change last, so until then pairWithinInterval, run for another object, passes this
    // one over.
    flags = (flags & ~(FlagNotInLists | FlagFirstPlacement)) | FlagInLists;
}

ContactRecord* CollisionObject::findContact(const Item* it) const
{
    for (ContactRecord* r = contacts; r; r = r->next)
        if (r->item.get() == it)
            return r;
    return nullptr;
}

ContactRecord* CollisionObject::addContact(Item* it, std::uint32_t bits, std::int32_t value)
{
    // A missing item stands for the object's own root item.
    if (!it)
        it = root->item;
    ContactRecord* record = findContact(it);
    if (!record) {
        record = new ContactRecord;
        record->item = it;
        record->flags = ContactRecord::FlagTouching;
        record->next = contacts;
        contacts = record;
    }
    // There is one record per item: a repeated contact replaces the value but adds its bits to
    // those already set.
    record->value = value;
    record->flags |= bits | ContactRecord::FlagTouching;
    return record;
}

void CollisionObject::removeContact(ContactRecord* record)
{
    // Walking the links rather than the records lets the head be removed like the others. A record
    // that is not in this list is not deleted.
    for (ContactRecord** link = &contacts; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            delete record;
            return;
        }
    }
}

void CollisionObject::clearContactActive(const Item* it)
{
    if (ContactRecord* r = findContact(it))
        r->flags &= ~ContactRecord::FlagTouching;
}

void CollisionObject::freePairs()
{
    // Ends only because unlinkAndFree takes the pair out of this object's list.
    while (pairs)
        pairs->unlinkAndFree();
}

void CollisionObject::freePairsAndContacts()
{
    freePairs();
    while (contacts)
        removeContact(contacts);
}
