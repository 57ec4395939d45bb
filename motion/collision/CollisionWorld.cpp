/*
 * Keeps all collision objects in two linked lists of box ends, one for x and one for y, and
 * derives from them which objects may touch. Adding splices an object's ends in unsorted;
 * rebuildPairs sorts both lists and then pairs the objects whose boxes overlap, which the sweeps
 * rely on. The segment query walks the x list directly and so needs it in order. Removal announces
 * contacts that end, then frees the object's pairs, contacts and ends.
 */
#include "motion/collision/CollisionWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ScalarMath.h"

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionPair.h"
#include "motion/collision/CollisionShapes.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/Item.h"

bool CollisionWorld::gameRunning = true;
bool CollisionWorld::loadingSave = false;
bool CollisionWorld::pairDiscovery = true;
// May stay null; removal then ends contacts without telling anyone.
CollisionWorld::ContactEventHandler CollisionWorld::contactHandler_ = nullptr;

CollisionWorld::~CollisionWorld()
{
    removeAll();
}

CollisionEndpoint* CollisionWorld::first(int axis) const
{
    // The anchor is some end of the list, not its head, so the head is found by walking back. An
    // empty list gives null.
    CollisionEndpoint* e = axis ? yAnchor : xAnchor;
    while (e && e->prev)
        e = e->prev;
    return e;
}

std::vector<CollisionObject*> CollisionWorld::objects() const
{
    std::vector<CollisionObject*> found;
    // Each object has one minimum end on x, so it appears once, in the order of the list.
    for (CollisionEndpoint* e = first(0); e; e = e->next)
        if (e->isMinimum())
            found.push_back(e->owner);
    return found;
}

void CollisionWorld::splice(CollisionObject* object)
{
    for (CollisionObject* o = object; o; o = o->nextPart) {
        o->world = this;
        for (int axis = 0; axis < 2; ++axis) {
            CollisionEndpoint& low = o->ends[axis];
            CollisionEndpoint& high = o->ends[axis + 2];
            low.owner = high.owner = o;
            CollisionEndpoint*& anchor = axis ? yAnchor : xAnchor;
            if (anchor) {
                // The maximum goes in first and the minimum then lands between it and the anchor,
                // giving anchor, low, high. Keys are not looked at here; order comes with the next
                // sort.
                high.insertAfter(anchor);
                low.insertAfter(anchor);
            } else {
                low.next = &high;
                high.prev = &low;
            }
            anchor = &low;
        }
    }
}

CollisionObject* CollisionWorld::addObject(Element* model)
{
    if (!model)
        return nullptr;
    const bool cylinderOrSphere = model->collisionShape == 1 || model->collisionShape == 2;
    std::uint32_t kind = model->collisionShape == 2 ? CollisionObject::FlagCylinder
                         : model->collisionShape == 1 ? CollisionObject::FlagSphere
                                                      : 0u;
    // While the game is not running, every model is tested by its meshes, whatever shape it asks
    // for.
    if (!gameRunning)
        kind = 0;
    const std::vector<ElementInstance*> nodes = collisionMeshNodes(*model);
    model->updateTransforms();
    CollisionObject* root = nullptr;
    CollisionObject* last = nullptr;
    // A mesh model with three nodes gets three chained parts, while a cylinder or sphere with
    // three gets one. A model without nodes still gets one object, which has no node bound.
    const std::size_t parts = (cylinderOrSphere && kind) ? std::min<std::size_t>(nodes.size(), 1) : nodes.size();
    for (std::size_t i = 0; i < std::max<std::size_t>(parts, 1); ++i) {
        auto* o = new CollisionObject;
        o->item = model->item;
        o->model = model;
        o->flags = CollisionObject::FlagSupportStale | kind | CollisionObject::FlagNotInLists |
                   CollisionObject::FlagFirstPlacement;
        o->root = root ? root : o;
        if (i < nodes.size()) {
            o->bindNode(nodes[i]);
            if (!(kind & CollisionObject::FlagCylinder)) {
                nodes[i]->flags |= ElementInstance::TransformLevelZero;
                nodes[i]->markStale();
            }
        }
        if (last)
            last->nextPart = o;
        else
            root = o;
        last = o;
    }
    splice(root);
    return root;
}

// Minimum keys are odd and maximum keys even: x from 10 to 20 gives 21 and 40. At the same
// coordinate a maximum therefore sorts before a minimum (40 before 41), so boxes that merely touch
// are not open together. The corners are not reordered, so corner1 must be the low one.
CollisionObject* CollisionWorld::addBox(Item* value, const Vector3& corner1, const Vector3& corner2)
{
    auto* o = new CollisionObject;
    o->item = value;
    o->flags = CollisionObject::FlagOverlapBox;
    o->ends[CollisionObject::XMin].key = 2 * keyCoordinate(corner1.x) + 1;
    o->ends[CollisionObject::YMin].key = 2 * keyCoordinate(corner1.y) + 1;
    o->ends[CollisionObject::XMax].key = 2 * keyCoordinate(corner2.x);
    o->ends[CollisionObject::YMax].key = 2 * keyCoordinate(corner2.y);
    o->zMin = keyCoordinate(corner1.z);
    o->zMax = keyCoordinate(corner2.z);
    splice(o);
    return o;
}

void CollisionWorld::removeObject(CollisionObject* object, bool notify)
{
    if (!object)
        return;
    // A root takes its parts with it. Each is unhooked from the chain before it is deleted, and
    // they go without notice, so only the object first asked for announces its contacts.
    if (object->root == object) {
        while (CollisionObject* part = object->nextPart) {
            object->nextPart = part->nextPart;
            removeObject(part, false);
        }
    }
    if (notify && gameRunning && object->item) {
        struct Entry {
            ItemHandle first;
            ItemHandle second;
            int value;
        };
        // The contacts are copied out before the handler runs, because the handler may change the
        // list being walked. Handles are kept instead of pointers, and an item that has gone by
        // its turn is passed over.
        std::vector<Entry> stacked;
        Item* own = object->item;
        for (ContactRecord* r = object->contacts; r; r = r->next) {
            if (!(r->flags & ContactRecord::FlagAnnounced) || loadingSave)
                continue;
            Item* touched = r->item.get() == own ? nullptr : r->item.get();
            stacked.push_back({ItemHandle(touched), ItemHandle(own), r->value});
            // Both directions are stacked, except for an overlap box, which gives only the one
            // with the touched item first. Because the stack runs backwards, the object's own item
            // comes first in the call made first.
            if (!(r->flags & ContactRecord::FlagOverlapBox))
                stacked.push_back({ItemHandle(own), ItemHandle(touched), r->value});
        }
        // The most recent entry runs first.
        for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) {
            Item* first = it->first.get();
            Item* second = it->second.get();
            if (first && second && contactHandler_)
                contactHandler_(first, second, it->value);
        }
    }
    // Pairs, contacts and list ends refer to this object, so they must be gone before it is
    // deleted.
    object->freePairsAndContacts();
    object->unlinkEnds();
    if (object->root == object) {
        object->releaseMotion();
        object->pathfinder = nullptr;
    }
    object->hitItem.release();
    // The model may by now point to another body; only a link to this very object is cleared.
    if (object->model && object->model->collisionBody == object)
        object->model->collisionBody = nullptr;
    delete object;
}

void CollisionWorld::removeAll()
{
    // Ends when unlinking has emptied the x list. Removing the root rather than the owner takes
    // the whole chain at once, so no part is left with a deleted root.
    while (xAnchor)
        removeObject(xAnchor->owner->root, false);
}

void CollisionWorld::sortList(int axis)
{
    // Forward and backward passes alternate; the end a pass carried in its last exchange is in its
    // final place with everything beyond it, so the next pass in that direction stops there.
    CollisionEndpoint* settledHigh = nullptr;
    CollisionEndpoint* settledLow = nullptr;
    for (;;) {
        CollisionEndpoint* carried = nullptr;
        CollisionEndpoint* e = settledLow ? settledLow->next : first(axis);
        // Keys 5, 3, 4 become 3, 5, 4 and then 3, 4, 5, with 5 carried to its place; the backward
        // pass exchanges nothing and ends the sort. Equal keys are not exchanged, so they cannot
        // keep the passes going.
        while (e && e->next && e->next != settledHigh) {
            if (e->key > e->next->key) {
                e->exchangeWithNext();
                carried = e;
            } else {
                e = e->next;
            }
        }
        if (!carried)
            return;
        settledHigh = carried;
        carried = nullptr;
        e = settledHigh->prev;
        while (e && e->prev && e->prev != settledLow) {
            if (e->prev->key > e->key) {
                e->prev->exchangeWithNext();
                carried = e;
            } else {
                e = e->prev;
            }
        }
        if (!carried)
            return;
        settledLow = carried;
    }
}

void CollisionWorld::sortAll()
{
    needsFullSort = 0;
    sortList(0);
    sortList(1);
}

void CollisionWorld::rebuildPairs()
{
    if (!rebuildPending)
        return;
    rebuildPending = 0;
    // The walk below treats the lists as sorted, so this must come first.
    sortAll();
    // Walking the x list, the objects whose x interval is open overlap the next one on x. A rebuilt
    // object is paired with the open ones at its minimum end and with those opening while it is
    // open, so an unflagged object opening later does not lose its pair with it.
    std::vector<CollisionObject*> open;
    std::vector<CollisionObject*> rebuilt;
    const auto wasRebuilt = [&](const CollisionObject* o) {
        return std::find(rebuilt.begin(), rebuilt.end(), o) != rebuilt.end();
    };
    for (CollisionEndpoint* e = first(0); e; e = e->next) {
        CollisionObject* o = e->owner;
        if (!e->isMinimum()) {
            open.erase(std::remove(open.begin(), open.end(), o), open.end());
            continue;
        }
        if (o->flags & CollisionObject::FlagRebuildPairs) {
            o->flags &= ~CollisionObject::FlagRebuildPairs;
            // Old pairs go before new ones are made, so those whose boxes have moved apart are not
            // kept.
            o->freePairs();
            rebuilt.push_back(o);
        }
        const bool own = wasRebuilt(o);
        // Being open proves an overlap on x only; keysOverlap and shouldCollide decide the rest,
        // and findPair prevents a second pair for the same two objects.
        for (CollisionObject* other : open)
            if ((own || wasRebuilt(other)) && o->keysOverlap(*other) && o->shouldCollide(*other) &&
                !o->findPair(other))
                CollisionPair::create(o, other);
        // Added after the loop, so that an object is not compared with itself.
        open.push_back(o);
    }
}

std::vector<CollisionObject*> CollisionWorld::findObjectsOnSegment(const Vector3& from, const Vector3& to, bool all,
                                                                   bool skipCreatures)
{
    std::vector<CollisionObject*> found;
    // The x bounds are truncated like the coordinates behind the keys, so an object in the same
    // unit as the segment's end is not missed.
    const float xLo = std::trunc(std::min(from.x, to.x));
    const float xHi = std::trunc(std::max(from.x, to.x));
    const float yLo = std::min(from.y, to.y);
    const float yHi = std::max(from.y, to.y);
    const float zLo = std::min(from.z, to.z);
    const float zHi = std::max(from.z, to.z);
    const auto half = [](std::int32_t key) { return static_cast<float>(key >> 1); };
    // With the list in order, no minimum beyond the segment's high x can belong to a candidate, so
    // the walk stops there.
    for (CollisionEndpoint* e = first(0); e && half(e->key) <= xHi; e = e->next) {
        if (!e->isMinimum())
            continue;
        CollisionObject* o = e->owner;
        if (o->flags & (CollisionObject::FlagOverlapBox | CollisionObject::FlagNoSegmentQuery))
            continue;
        if (const Item* item = o->root->item) {
            if (!(item->flags() & Item::flagSolid) || (skipCreatures && item->type() < 512))
                continue;
        }
        // Cheap box test on the remaining sides before the exact one.
        if (half(o->ends[CollisionObject::XMax].key) < xLo || half(o->ends[CollisionObject::YMin].key) > yHi ||
            half(o->ends[CollisionObject::YMax].key) < yLo || static_cast<float>(o->zMin) > zHi ||
            static_cast<float>(o->zMax) < zLo)
            continue;
        Vector3 hit;
        if (o->intersectSegment(hit, from, to, 0.5f, 0) >= 1.0f)
            continue;
        // This is the first hit in x order, which need not be the one nearest to from.
        if (!all)
            return {o};
        // Inserting at the front returns the hits from the highest minimum x to the lowest. Parts
        // are listed separately, so one root can be present through several of them.
        found.insert(found.begin(), o);
    }
    return found;
}
