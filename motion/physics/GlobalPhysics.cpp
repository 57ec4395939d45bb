/*
 * Owns the collision world and the bodies of items in motion, and connects the rest of the program
 * to both through tables of hooks. The constructor installs the hooks, which reach the world
 * through the one global instance and pass collision objects around as untyped pointers. launch()
 * gives an item a moving body, step() advances these bodies until they come to rest, and a rested
 * item is then attached to what lies below it. Placement tests use a temporary object in the same
 * world. A map change empties everything before the new map is set.
 */
#include "motion/physics/GlobalPhysics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/collision/ContactPass.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "motion/collision/CollisionPair.h"
#include "motion/supports/MovingSupport.h"
#include "motion/collision/SweepFlags.h"
#include "world/ItemBodyOps.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "motion/physics/ItemPlacementHooks.h"
#include "scene/Element.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

// Set by the constructor and cleared by the destructor; it does not own the instance.
GlobalPhysics* globalPhysics = nullptr;
// A positive value replaces the gravity of item bodies at the next step; zero or less leaves it as
// it is.
float itemPhysicsValue = 0.0f;

namespace {

// Needs a live globalPhysics and does not check for one, so the hooks test it first.
CollisionWorld& worldOfGlobal()
{
    return globalPhysics->collisionWorld();
}

// The game's run flag and the saved-game loading flag, from the bound map's context.
void syncRunState()
{
    // Without a bound map both flags keep their last values. A missing pointer in the context
    // counts as not running or not loading.
    if (const GameMap* map = globalPhysics ? globalPhysics->map() : nullptr) {
        const int* mode = map->context().gameMode;
        CollisionWorld::gameRunning = mode && *mode == 1;
        const bool* loading = map->context().savedGameLoading;
        CollisionWorld::loadingSave = loading && *loading;
    }
}

void* createItemBody(Item* item, Element* element)
{
    if (!globalPhysics)
        return nullptr;
    syncRunState();
    CollisionObject* object = worldOfGlobal().addObject(element);
    if (object)
        object->setItem(item);
    return object;
}

void* createTerrainBody(Element* element)
{
    if (!globalPhysics)
        return nullptr;
    CollisionObject* object = worldOfGlobal().addObject(element);
    if (!object)
        return nullptr;
    // Terrain blocks movement but is marked as phantom. The flags are set before the position
    // update, so that update already runs with them.
    object->flags = (object->flags & ~CollisionObject::FlagNonSolid) | CollisionObject::FlagPhantom;
    object->updatePosition();
    return object;
}

void* createBoxBody(Item* item, const Vector3& corner1, const Vector3& corner2)
{
    if (!globalPhysics)
        return nullptr;
    CollisionObject* object = worldOfGlobal().addBox(item, corner1, corner2);
    object->flags |= CollisionObject::FlagRebuildPairs;
    return object;
}

void bodyMoved(void* body)
{
    static_cast<CollisionObject*>(body)->updatePosition();
}

void rebindItem(void* body, Item* item)
{
    // Each part of a body holds its own item pointer, so the whole chain has to be changed.
    for (CollisionObject* o = static_cast<CollisionObject*>(body); o; o = o->nextPart)
        o->item = item;
}

void removeBody(void* body, bool notify)
{
    if (!globalPhysics)
        return;
    syncRunState();
    worldOfGlobal().removeObject(static_cast<CollisionObject*>(body), notify);
}

void removeBodySilently(void* body)
{
    removeBody(body, false);
}

void sortIfNeeded()
{
    if (globalPhysics)
        worldOfGlobal().sortIfNeeded();
}

void setMapHook(GameMap* map)
{
    if (globalPhysics)
        globalPhysics->setMap(map);
}

bool contactPassHook(void* body)
{
    auto* object = static_cast<CollisionObject*>(body);
    // Read before the pass, which may change the contact list: the result tells whether the body
    // was touching something beforehand.
    const bool touches = object->contacts != nullptr;
    syncRunState();
    runContactPass(*object, CollisionWorld::loadingSave);
    return touches;
}

bool placedByPoseHook(void* body)
{
    // One cylinder or overlap box among the parts is enough for the answer false.
    for (const CollisionObject* o = static_cast<CollisionObject*>(body); o; o = o->nextPart)
        if (o->flags & (CollisionObject::FlagCylinder | CollisionObject::FlagOverlapBox))
            return false;
    return true;
}

void assignRegionHook(void* body)
{
    if (globalPhysics)
        globalPhysics->assignRegion(static_cast<CollisionObject*>(body));
}

bool setVelocityHook(Item* item, const Vector3& linear, const Vector3& angular)
{
    return globalPhysics && globalPhysics->launch(item, linear, angular);
}

void setSolidHook(void* body, bool solid)
{
    auto* object = static_cast<CollisionObject*>(body);
    // The solid flag is kept per part. Motion is released just when the body stops being solid,
    // and through the object passed in.
    for (CollisionObject* o = object; o; o = o->nextPart)
        o->flags = solid ? o->flags & ~CollisionObject::FlagNonSolid : o->flags | CollisionObject::FlagNonSolid;
    if (!solid)
        object->releaseMotion();
}

float sweepBodyHook(void* body, const Vector3& from, const Vector3& to, float margin, bool record, Vector3& stop)
{
    return static_cast<CollisionObject*>(body)->sweep(stop, from, to, margin, record ? SweepFlags::RecordContact : 0u);
}

bool fitsAtHook(void* body, const Vector3& point, const Quaternion& orientation, bool fromCentre, bool record)
{
    return static_cast<CollisionObject*>(body)->tryPlacement(point, orientation, fromCentre, true, record);
}

Vector3 centreHook(void* body)
{
    return static_cast<CollisionObject*>(body)->getCenter();
}

int contactCountHook(void* body)
{
    int count = 0;
    for (const ContactRecord* r = static_cast<CollisionObject*>(body)->contacts; r; r = r->next)
        ++count;
    return count;
}

Item* probeBelowHook(void* body, float depth)
{
    CollisionObject* support = static_cast<CollisionObject*>(body)->findSupport(depth);
    // The support found may be one part of a larger body, so the item is taken from its root.
    return support ? support->root->item : nullptr;
}

Item* touchSupportHook(void* body, float depth)
{
    auto* object = static_cast<CollisionObject*>(body);
    CollisionObject* support = object->findSupport(depth);
    Item* item = support ? support->root->item : nullptr;
    // A contact is added once per item, and none with the body's own item. The support is returned
    // in either case.
    if (item && item != object->root->item && !object->hasContact(item))
        object->addContact(item, ContactRecord::FlagFullFit, 0);
    return item;
}

void ignorePairHook(void* a, void* b)
{
    auto* first = static_cast<CollisionObject*>(a);
    auto* second = static_cast<CollisionObject*>(b);
    if (first == second)
        return;
    // The exclusion is stored on the pair, so a pair is created if the two have none yet. A body
    // cannot be paired with itself.
    CollisionPair* pair = first->findPair(second);
    if (!pair)
        pair = CollisionPair::create(first, second);
    pair->contact.flags |= PairContact::FlagExcluded;
}

// Something set on a rider joins the platform that carries the rider: a box put on a crate that
// stands on a lift becomes a rider of the lift. False means that the support neither moves nor is
// carried.
bool addRiderHook(Item* support, Item* rider)
{
    if (MovingSupport::findBySupport(support)) {
        MovingSupport::addRider(support, rider);
        return true;
    }
    MovingSupport* carrying = MovingSupport::findCarrying(support);
    Item* platform = carrying ? carrying->platform().get() : nullptr;
    if (!platform)
        return false;
    MovingSupport::addRider(platform, rider);
    return true;
}

bool canPlaceHook(int appearance, const Vector3& position, const Quaternion& orientation)
{
    // With no physics to ask, each placement is allowed.
    return !globalPhysics || globalPhysics->canPlaceAppearance(appearance, position, orientation);
}

void releaseMotionHook(void* body)
{
    static_cast<CollisionObject*>(body)->releaseMotion();
}

void refreshShapeHook(void* body, Element* element)
{
    syncRunState();
    static_cast<CollisionObject*>(body)->setModel(element);
}

} // namespace

// The global pointer is set before the hooks are installed, because they go through it. A later
// instance takes over both the pointer and the hooks.
GlobalPhysics::GlobalPhysics(int mode) : mode_(mode), world_(std::make_unique<CollisionWorld>())
{
    globalPhysics = this;
    PhysicsBodySink::Hooks hooks;
    hooks.createItemBody = createItemBody;
    hooks.bodyMoved = bodyMoved;
    hooks.removeBody = removeBody;
    hooks.createTerrainBody = createTerrainBody;
    hooks.sortIfNeeded = ::sortIfNeeded;
    hooks.setMap = setMapHook;
    hooks.contactPass = contactPassHook;
    hooks.placedByPose = placedByPoseHook;
    hooks.assignRegion = assignRegionHook;
    hooks.setVelocity = setVelocityHook;
    hooks.setSolid = setSolidHook;
    hooks.releaseMotion = releaseMotionHook;
    hooks.refreshShape = refreshShapeHook;
    hooks.setPairDiscovery = [](bool on) { CollisionWorld::pairDiscovery = on; };
    hooks.createBoxBody = createBoxBody;
    hooks.rebindItem = rebindItem;
    PhysicsBodySink::install(hooks);
    ItemBodyOps& ops = ItemBodyOps::get();
    ops.sweep = sweepBodyHook;
    ops.fitsAt = fitsAtHook;
    ops.centre = centreHook;
    ops.contactCount = contactCountHook;
    ops.probeBelow = probeBelowHook;
    ops.touchSupport = touchSupportHook;
    ops.ignorePair = ignorePairHook;
    ops.addRider = addRiderHook;
    ops.queueRiderLink = MovingSupport::queueRiderLink;
    ops.canPlace = canPlaceHook;
    ItemPlacementHooks::install();
    Element::setBodyRemover(removeBodySilently);
}

GlobalPhysics::~GlobalPhysics()
{
    // Runs while the hooks and the global pointer are still in place. They are taken down only if
    // this instance is still the current one, so destroying an older one leaves a newer one's
    // hooks alone.
    clear();
    if (globalPhysics == this) {
        PhysicsBodySink::uninstall();
        ItemPlacementHooks::uninstall();
        ItemBodyOps::get() = ItemBodyOps{};
        Element::setBodyRemover(nullptr);
        globalPhysics = nullptr;
    }
}

void GlobalPhysics::clearBodies()
{
    bodies_.clear();
}

void GlobalPhysics::clear()
{
    snapshots_.clear();
    unannounced_.clear();
    clearBodies();
    // Elements that still hold an object forget it as it goes, and so do the fast-area entries
    // that keep it (a map change or a load emptying the world while a map is bound).
    if (MapItemStore* store = currentItemStore)
        for (CollisionObject* o : world_->objects())
            if (FastAreaEntry* entry = o->item ? store->getFastAreaEntry(o->item) : nullptr; entry && entry->body == o)
                entry->body = nullptr;
    world_->removeAll();
}

void GlobalPhysics::setMap(GameMap* map)
{
    // The old map's objects go first, while map_ still names the old map.
    clear();
    map_ = map;
    world_->map = map;
}

void GlobalPhysics::sortAll()
{
    world_->sortAll();
}

CollisionObject* GlobalPhysics::addObject(Element* model)
{
    return world_->addObject(model);
}

CollisionObject* GlobalPhysics::addBox(Item* value, const Vector3& corner1, const Vector3& corner2)
{
    return world_->addBox(value, corner1, corner2);
}

void GlobalPhysics::removeObject(CollisionObject* object, bool notify)
{
    world_->removeObject(object, notify);
}

// Goes from the item to its fast-area entry and on to the element's object. The result is null
// when there is no store, no entry or no object.
CollisionObject* GlobalPhysics::objectOf(Item* item)
{
    FastAreaEntry* entry = currentItemStore ? currentItemStore->getFastAreaEntry(item) : nullptr;
    return entry ? CollisionObject::ofModel(entry->element) : nullptr;
}

// Tries to give an item its fast-area entry and collision object back, and returns the object, or
// null if that did not work or the store does not own the item.
CollisionObject* GlobalPhysics::reattach(Item* item)
{
    MapItemStore* store = currentItemStore;
    if (!item || !store || !store->ownsRecord(item))
        return nullptr;
    // The item is marked as shown but has no entry, so the mark is taken off before the store is
    // asked to enter it again.
    if ((item->flags() & Item::flagShown) && !store->getFastAreaEntry(item)) {
        item->setFlags(item->flags() & ~Item::flagShown);
        store->ensureInFastArea(item);
    }
    if (store->getFastAreaEntry(item) && !objectOf(item) && fastArea) {
        const WorldPoint at = item->getWorldPosition();
        // Both corners are the same point, so the area to activate is just the place where the
        // item stands.
        fastArea->activateCells(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.x),
                                static_cast<float>(at.y), false);
    }
    return objectOf(item);
}

bool GlobalPhysics::canPlace(int type, const Vector3& position, const Quaternion& orientation, bool test,
                             Item* passBy)
{
    const Type* record = Type::get(type);
    // An unknown type, or a call with test off, counts as placeable.
    if (!test || !record)
        return true;
    return canPlaceAppearance(record->defaultAppearance, position, orientation, passBy);
}

// Builds a temporary element and object at the wanted place, tests the fit and removes the object
// again. An appearance without a model or collision object has nothing to collide and fits; a
// position that is not finite does not.
bool GlobalPhysics::canPlaceAppearance(int appearance, const Vector3& position, const Quaternion& orientation,
                                       Item* passBy)
{
    if (!isFinite(position))
        return false;
    std::unique_ptr<Element> model(getAppearanceElement(appearance));
    if (!model)
        return true;
    model->setPosition(position.x, position.y, position.z);
    model->previousPosition = position;
    model->setOrientation(orientation);
    CollisionObject* object = world_->addObject(model.get());
    if (!object)
        return true;
    object->flags |= CollisionObject::FlagPlacementProbe;
    object->updatePosition();
    // The item passed by counts as not solid for the test, as an asker does in Item::canBePlacedAt.
    const bool hidePassBy = Item::isLive(passBy) && (passBy->flags() & Item::flagSolid);
    if (hidePassBy)
        passBy->setFlags(passBy->flags() & ~Item::flagSolid);
    const bool fits = object->testFit(false, false);
    if (hidePassBy)
        passBy->setFlags(passBy->flags() | Item::flagSolid);
    // Removed before the element it was built from is destroyed at the end of the scope.
    world_->removeObject(object, false);
    return fits;
}

void GlobalPhysics::assignRegion(CollisionObject* object)
{
    // Goes on only when the height is wanted and not yet stored, so the work is done once per
    // object.
    if (!object || !object->item ||
        (object->flags & (CollisionObject::FlagTerrainHeightWanted | CollisionObject::FlagTerrainHeightStored)) !=
            CollisionObject::FlagTerrainHeightWanted)
        return;
    // A launch without velocity makes sure that the item has a moving body to hold the water
    // level, if the item can have one.
    launch(object->item, Vector3(), Vector3());
    if (object->body && map_) {
        // Half the sum of the shifted keys is the middle of the box, and dividing by 256 takes
        // that half and a cell of 128 together: keys 2560 and 3072 give (1280 + 1536) / 256 = 11.
        const int column = ((object->ends[CollisionObject::XMin].key >> 1) + (object->ends[CollisionObject::XMax].key >> 1)) / 256;
        const int row = ((object->ends[CollisionObject::YMin].key >> 1) + (object->ends[CollisionObject::YMax].key >> 1)) / 256;
        object->body->waterLevel = map_->getCornerHeight(column, row);
    }
    // Set even when no body was made, so a refused item is not tried again on each call.
    object->flags |= CollisionObject::FlagTerrainHeightStored;
}

// Sets an item in motion, or adds to the motion it already has. Values that are not finite are
// refused before they can reach a body.
bool GlobalPhysics::launch(Item* item, const Vector3& velocity, const Vector3& angularMomentum)
{
    if (!item || !isFinite(velocity) || !isFinite(angularMomentum))
        return false;
    const Type* type = Type::get(item->type());
    // Items that are not shown, not solid or immovable, and types below the creature limit, do not
    // get a body.
    if ((item->flags() & 0x1) || !(item->flags() & Item::flagShown) || !(item->flags() & Item::flagSolid) ||
        item->type() < Type::npcTypeCount || (type && type->weight == Type::weightImmovable))
        return false;
    CollisionObject* object = objectOf(item);
    if (object && object->body) {
        // A second launch adds to the running body, so no second body is made for the same object.
        object->body->applyVelocityChange(velocity, object->body->centre);
        object->body->angularMomentum += angularMomentum;
        return true;
    }
    auto body = std::make_unique<ItemPhysicsBody>(item, object, map_);
    body->velocity = velocity;
    body->angularMomentum = angularMomentum;
    // The spin follows from the momentum through the inverse inertia, and is worked out only when
    // there is a collision object.
    if (object)
        body->angularVelocity = body->inverseInertiaWorld * angularMomentum;
    bodies_.insert(bodies_.begin(), std::move(body));
    return true;
}

bool GlobalPhysics::floatAtSurface(Item* item, Item* surface)
{
    // The surface must have a collision object, since its top becomes the water level.
    const CollisionObject* water = surface ? objectOf(surface) : nullptr;
    // The launch without velocity creates the body if there is none, so the search below normally
    // finds one.
    if (!water || !launch(item, Vector3(), Vector3()))
        return false;
    for (const std::unique_ptr<ItemPhysicsBody>& body : bodies_)
        if (body->item.get() == item) {
            body->waterLevel = water->zMax;
            return true;
        }
    return false;
}

// Runs the waiting contact passes first, then moves the bodies and drops those that have come to
// rest.
void GlobalPhysics::step(float seconds)
{
    if (!unannounced_.empty())
        syncRunState();
    // While a save is loading the list is kept and waits for a later step.
    if (!unannounced_.empty() && !CollisionWorld::loadingSave) {
        std::vector<ItemHandle> owners;
        // The list is swapped out before the loop, so anything added during a contact pass goes to
        // the next step and does not disturb this one.
        owners.swap(unannounced_);
        for (const ItemHandle& owner : owners)
            if (CollisionObject* object = Item::isLive(owner.get()) ? objectOf(owner.get()) : nullptr)
                runContactPass(*object, false);
    }
    if (itemPhysicsValue > 0.0f)
        ItemPhysicsBody::gravity = itemPhysicsValue;
    for (std::size_t i = 0; i < bodies_.size();) {
        ItemPhysicsBody& body = *bodies_[i];
        // The index moves on only past a body that stays; after an erase the next body has moved
        // into the same slot.
        if (body.item.get() && body.step(seconds)) {
            ++i;
            continue;
        }
        // An item coming to rest on a platform, or on one of its riders, rides it.
        ItemHandle rested = body.item;
        bodies_.erase(bodies_.begin() + static_cast<std::ptrdiff_t>(i));
        if (Item::isLive(rested.get()))
            rested.attachToSupportBelow();
    }
}

bool GlobalPhysics::pushAlongView(Item* item, const Vector3& viewDirection)
{
    // The negated comparison also turns away a NaN length, and a zero length would divide by zero
    // below.
    const float length = viewDirection.length();
    if (!item || !(length > 0.0f) || !std::isfinite(length))
        return false;
    // The length of the direction does not matter, the speed is 50: (0, 3, 4) has length 5 and
    // becomes (0, 30, 40).
    return launch(item, viewDirection * (50.0f / length), Vector3());
}

bool GlobalPhysics::pushAlongView(const ViewState& pointer, const WorldView& camera)
{
    return pushAlongView(pointer.getPickedItem(), camera.forward());
}

void GlobalPhysics::scatterAround(const ViewState& pointer)
{
    scatterAround(pointer.getPickedItem());
}

// Throws the items within 150 units upward in random directions, the given item included, since
// its distance is zero.
void GlobalPhysics::scatterAround(Item* item)
{
    if (!item)
        return;
    const Vector3 centre(static_cast<float>(item->x()), static_cast<float>(item->y()), static_cast<float>(item->z()));
    // The items are collected first and launched afterwards, so the world's list is not walked
    // while bodies are being made. Handles let an item that has gone in the meantime be skipped.
    std::vector<ItemHandle> nearby;
    for (CollisionObject* o : world_->objects()) {
        // Counting roots alone takes an item with several parts once.
        Item* other = o->root == o ? o->item : nullptr;
        if (!other)
            continue;
        const Vector3 at(static_cast<float>(other->x()), static_cast<float>(other->y()), static_cast<float>(other->z()));
        if ((at - centre).length() <= 150.0f)
            nearby.emplace_back(other);
    }
    // Both ends are included, so each flat component lies between -200 and 199, while the upward
    // speed is fixed at 300.
    std::uniform_int_distribution<int> spread(-200, 199);
    for (ItemHandle& handle : nearby)
        if (Item* other = handle.get())
            launch(other, Vector3(static_cast<float>(spread(scatterRandom_)), static_cast<float>(spread(scatterRandom_)), 300.0f),
                   Vector3());
}
