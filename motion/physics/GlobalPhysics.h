#pragma once
// The physics system: the collision world, the rigid bodies of launched items and the physics
// step, with their saved state. It takes the world model's shown items and terrain cells through
// the physics body hooks while it exists.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

class CollisionObject;
class CollisionWorld;
class Element;
class GameMap;
class Item;
class ItemPhysicsBody;
class ViewState;
class WorldView;

class GlobalPhysics {
public:
    // 2: each body also keeps the pace of its rules (carried time, slow time and anchor).
    static constexpr std::int32_t saveVersion = 2;

    // mode: 0 for the game.
    explicit GlobalPhysics(int mode);
    ~GlobalPhysics();
    GlobalPhysics(const GlobalPhysics&) = delete;
    GlobalPhysics& operator=(const GlobalPhysics&) = delete;

    // Advances every body; seconds of game time. The first step after a load announces the touches
    // the saved game had recorded but not announced yet.
    void step(float seconds);
    void tick(float seconds) { step(seconds); }

    // Empties the world and the bodies and keeps the map.
    void setMap(GameMap* map);
    GameMap* map() const { return map_; }
    void clear();
    // Deletes every rigid body, keeping the collision objects.
    void clearBodies();
    // Sorts the collision world's lists.
    void sortAll();
    // Called after an item-pool file was read; the physics system has nothing to do then.
    void itemPoolRead() {}
    // Kept for the interface: the physics system never has a pending answer.
    bool hasPendingAnswer() const { return false; }

    CollisionObject* addObject(Element* model);
    CollisionObject* addBox(Item* value, const Vector3& corner1, const Vector3& corner2);
    void removeObject(CollisionObject* object, bool notify);

    // Whether a model of the type's appearance fits at the pose (true without test): the model
    // and its collision object are made, tested without the full test and removed again.
    bool canPlace(int type, const Vector3& position, const Quaternion& orientation, bool test,
                  Item* passBy = nullptr);
    // The same for a model of that appearance. The model stands for a solid item: solid items'
    // bodies in the way refuse it, except passBy's (the item or character that asks, or beside
    // whom the caller places), which is left out of the test.
    bool canPlaceAppearance(int appearance, const Vector3& position, const Quaternion& orientation,
                            Item* passBy = nullptr);

    // For an object flagged 0x400 and not 0x800: the item gets a body (zero velocities), whose
    // water-level field takes the terrain height of the tile under the centre of the object's key
    // box, and the object gets 0x800.
    void assignRegion(CollisionObject* object);

    // Gives the item rigid-body motion, or adds to the motion it has: false for an item that is
    // not shown, immovable, not solid, a character, or flagged 0x1.
    bool launch(Item* item, const Vector3& velocity, const Vector3& angularMomentum);
    // The item floats at the top of the surface item's collision bounds: its body (made at rest
    // when it has none) takes that height as its water level. False when the item cannot move or
    // the surface has no collision object.
    bool floatAtSurface(Item* item, Item* surface);
    // Debugging actions on the item under the pointer: an impulse of 50 units/s along the camera's
    // view, or random impulses (-200..199 on x and y, 300 up) to every item within 150 units of it.
    bool pushAlongView(Item* item, const Vector3& viewDirection);
    void scatterAround(Item* item);
    // The same on the view state's pick under the pointer and the camera's forward direction.
    bool pushAlongView(const ViewState& pointer, const WorldView& camera);
    void scatterAround(const ViewState& pointer);
    std::size_t bodyCount() const { return bodies_.size(); }
    ItemPhysicsBody* body(std::size_t index) const { return bodies_[index].get(); }

    // The saved state: version, map number, the bodies, then the contact records of every object
    // with an item (x-list order), those whose touched item is gone left out.
    void save(std::vector<std::uint8_t>& out) const;
    // Takes handles to the items whose contact records the next save writes, before the handle
    // table is written; save prepares itself when this was not called.
    void prepareSave() const;
    // Drops what each object's last sweep or segment query met (read only right after the query
    // that sets it): a save comes between queries, and the references to those items would count
    // in the saved handle table, where a load, which builds the objects afresh, has none.
    void forgetQueryHits();
    // Reads the state at offset (moved past it); false on another version or a short or damaged
    // record, with nothing of it kept. getMap fetches a map by number (null when it has none).
    bool load(std::span<const std::uint8_t> data, std::size_t& offset, GameMap* (*getMap)(int number));

    int mode() const { return mode_; }
    CollisionWorld& collisionWorld() { return *world_; }
    // The collision object of the element the item's fast-area entry holds (none is built), or null.
    static CollisionObject* objectOf(Item* item);

private:
    // A loaded body's item: an item marked shown without a fast-area entry enters the fast area
    // again, and the cell under an entry without a collision object has its physics activated.
    // Answers the item's collision object, or null.
    static CollisionObject* reattach(Item* item);

    int mode_;
    GameMap* map_ = nullptr;
    std::unique_ptr<CollisionWorld> world_;
    // In list order: launches go to the front, loaded bodies to the back.
    std::vector<std::unique_ptr<ItemPhysicsBody>> bodies_;
    struct Snapshot {
        ItemHandle item;
        const CollisionObject* object;
    };
    mutable std::vector<Snapshot> snapshots_;
    // Items whose loaded contact records hold a touch still to be announced.
    std::vector<ItemHandle> unannounced_;
    std::mt19937 scatterRandom_;
};

// Published by the constructor; null while no physics system exists.
extern GlobalPhysics* globalPhysics;

// The item-physics value of the current map, set by the game object from the camera's roofed mode.
extern float itemPhysicsValue;
