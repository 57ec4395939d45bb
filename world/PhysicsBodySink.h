#pragma once
// Where the world model hands its shown items and terrain cells to the physics system: the
// collision objects of solid shown items and of terrain cells, their moves, cell activation and
// map changes. The physics system installs its hooks; while none are installed nothing happens.
// A body is tied to its Element: deleting the Element removes the body (Element::setBodyRemover).

class Element;
class GameMap;
class Item;
class Vector3;

class PhysicsBodySink {
public:
    struct Hooks {
        // The collision object of a shown solid item's Element, bound to the item and placed.
        void* (*createItemBody)(Item* item, Element* element) = nullptr;
        // The element's position or orientation changed.
        void (*bodyMoved)(void* body) = nullptr;
        // Removes the body; with notify its announced touches send their contact events.
        void (*removeBody)(void* body, bool notify) = nullptr;
        // The collision object of a terrain cell's collision Element (solid for everything).
        void* (*createTerrainBody)(Element* element) = nullptr;
        // Cells were activated or the fast area updated: the broadphase sorts when it must.
        void (*sortIfNeeded)() = nullptr;
        // The fast area's map changed (null for none).
        void (*setMap)(GameMap* map) = nullptr;
        // After a move or placement: the body's touches that began, ended or were flagged are
        // reported as contact events (UsecodeEventSink::sendContact) and the finished ones dropped.
        // True when the body had touches to pass.
        bool (*contactPass)(void* body) = nullptr;
        // The body's place is read from its element's pose alone (not from a collision position).
        bool (*placedByPose)(void* body) = nullptr;
        // The physics system places the body's region after a move.
        void (*assignRegion)(void* body) = nullptr;
        // Rigid-body motion for a shown item (added to the motion it has); false when refused.
        bool (*setVelocity)(Item* item, const Vector3& linear, const Vector3& angular) = nullptr;
        // The body follows the item's solid bit: solid clears its no-collision bit, not solid sets
        // it and releases the body's motion.
        void (*setSolid)(void* body, bool solid) = nullptr;
        // Releases the body's motion record.
        void (*releaseMotion)(void* body) = nullptr;
        // The body's shape is built again from the element's current meshes (the body is kept).
        void (*refreshShape)(void* body, Element* element) = nullptr;
        // A box-shaped body between the two corners (world units), bound to the item and placed,
        // its pairs found again at the next rebuild: a dormant trigger box's.
        void* (*createBoxBody)(Item* item, const Vector3& corner1, const Vector3& corner2) = nullptr;
        // Pair discovery of the broadphase on or off (on from start-up).
        void (*setPairDiscovery)(bool on) = nullptr;
        // The body's item moved to another record (a cell change relocated it): the body names
        // the new record.
        void (*rebindItem)(void* body, Item* item) = nullptr;
    };

    static void install(const Hooks& hooks) { hooks_ = hooks; }
    static void uninstall() { hooks_ = Hooks{}; }
    static const Hooks& hooks() { return hooks_; }

    // The element's body for the item when the item is solid and the element has none yet.
    static void attachItemBody(Item* item, Element* element);
    // A body for the element whether or not the item is solid (a body that is not solid only
    // records touches); nothing when it has one.
    static void createBody(Item* item, Element* element);
    static void refreshShape(void* body, Element* element)
    {
        forgetPlaced();
        if (body && element && hooks_.refreshShape)
            hooks_.refreshShape(body, element);
    }
    // The element's body follows the element's pose.
    static void elementMoved(Element* element);
    // While a PoseScope is open: a body placed by its pose alone that elementMoved last placed at
    // the element's present pose is left as it is; otherwise as elementMoved. Any other change a
    // body hears of through this sink, and the touches of a contact pass, make it follow again.
    static void elementMovedUnlessPlaced(Element* element);
    // One item's move: its fit test places the body and the store's filing need not again.
    class PoseScope {
    public:
        PoseScope();
        ~PoseScope();
        PoseScope(const PoseScope&) = delete;
        PoseScope& operator=(const PoseScope&) = delete;
    };
    // Removes the element's body now, sending its contact events.
    static void removeWithEvents(Element* element);
    static void sortIfNeeded()
    {
        if (hooks_.sortIfNeeded)
            hooks_.sortIfNeeded();
    }
    // The contact pass over the element's body; nothing without a body.
    static void contactPass(Element* element);
    // The physics system places the region of the element's body.
    static void assignRegion(Element* element);
    static bool setVelocity(Item* item, const Vector3& linear, const Vector3& angular)
    {
        forgetPlaced();
        return hooks_.setVelocity && hooks_.setVelocity(item, linear, angular);
    }
    static void setSolid(void* body, bool solid)
    {
        forgetPlaced();
        if (body && hooks_.setSolid)
            hooks_.setSolid(body, solid);
    }
    static void releaseMotion(void* body)
    {
        forgetPlaced();
        if (body && hooks_.releaseMotion)
            hooks_.releaseMotion(body);
    }
    static void* createBoxBody(Item* item, const Vector3& corner1, const Vector3& corner2)
    {
        forgetPlaced();
        return hooks_.createBoxBody ? hooks_.createBoxBody(item, corner1, corner2) : nullptr;
    }
    static void rebindItem(void* body, Item* item)
    {
        if (body && item && hooks_.rebindItem)
            hooks_.rebindItem(body, item);
    }
    // Removes a body that no Element carries, without contact events.
    static void removeLooseBody(void* body)
    {
        forgetPlaced();
        if (body && hooks_.removeBody)
            hooks_.removeBody(body, false);
    }
    // Off while a cell's items enter the fast area and are announced.
    static void setPairDiscovery(bool on)
    {
        if (hooks_.setPairDiscovery)
            hooks_.setPairDiscovery(on);
    }
    static void setMap(GameMap* map)
    {
        forgetPlaced();
        if (hooks_.setMap)
            hooks_.setMap(map);
    }

private:
    static void forgetPlaced();

    static Hooks hooks_;
};
