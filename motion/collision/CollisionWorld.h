#pragma once
// The broadphase of the collision world: the ends of every collision object's box in two sorted
// lists, one for x and one for y (sweep and prune). Moving an object re-sorts its ends by neighbour
// exchanges, and the exchanges notice where overlaps begin and end; every overlapping pair is a
// CollisionPair in both objects' pair lists.

#include <cstdint>
#include <vector>

#include "core/Vector3.h"

class CollisionEndpoint;
class CollisionObject;
class Element;
class GameMap;
class Item;

class CollisionWorld {
public:
    // Usecode event 4 (contact) to the first item's type: first item, second item, value.
    using ContactEventHandler = void (*)(Item* first, Item* second, int value);

    CollisionWorld() = default;
    // Removes every object without notification.
    ~CollisionWorld();
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    // The object (and its linked parts, one per further mesh node) of the model, spliced into the
    // lists; placed by its first position update, sweep or fit test. Null without a model.
    CollisionObject* addObject(Element* model);
    // An overlap box holding value as its item, with fixed bounds from corner1 to corner2.
    CollisionObject* addBox(Item* value, const Vector3& corner1, const Vector3& corner2);
    // Removes the object and its linked parts and frees them; with notify, while the game runs and
    // no saved game is being loaded, announced touches send their contact events.
    void removeObject(CollisionObject* object, bool notify);
    void removeAll();
    // Full bidirectional bubble sort of both lists through the tracking exchange.
    void sortAll();
    void sortIfNeeded()
    {
        if (needsFullSort)
            sortAll();
    }
    // Marks the pairs for a full rebuild by rebuildPairs.
    void setRebuildPending() { rebuildPending = 1; }
    // When a rebuild is pending: a full sort, then every object with flag 0x2000 loses that flag
    // and its pairs and is paired anew with every object its key box overlaps on x and y.
    void rebuildPairs();
    bool empty() const { return xAnchor == nullptr; }
    // The first end of the x (axis 0) or y (axis 1) list, or null.
    CollisionEndpoint* first(int axis) const;
    // Every object in the lists (roots and parts), in x-list order.
    std::vector<CollisionObject*> objects() const;

    // The objects a segment touches, as their narrow test (margin 0.5) finds them: with all, every
    // one, the last found first; else the first only. Overlap boxes, objects excluded from
    // segment queries and non-solid items are never reported, nor characters with skipCreatures.
    std::vector<CollisionObject*> findObjectsOnSegment(const Vector3& from, const Vector3& to, bool all,
                                                       bool skipCreatures);

    // The current map, whose size clamps sweeps; null for none.
    GameMap* map = nullptr;
    CollisionEndpoint* xAnchor = nullptr;
    CollisionEndpoint* yAnchor = nullptr;
    std::int32_t needsFullSort = 1;
    std::int32_t rebuildPending = 0;

    // The game's run flag: while it is clear every model is a mesh box and no contact event is
    // sent.
    static bool gameRunning;
    // Set while a saved game is being loaded: removals send no contact events.
    static bool loadingSave;
    // Pair discovery in exchanges; the item store turns it off while it rebuilds a cell.
    static bool pairDiscovery;
    static void setContactEventHandler(ContactEventHandler handler) { contactHandler_ = handler; }
    static ContactEventHandler contactEventHandler() { return contactHandler_; }

private:
    friend class CollisionObject;
    void splice(CollisionObject* object);
    void sortList(int axis);

    static ContactEventHandler contactHandler_;
};
