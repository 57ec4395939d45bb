/*
 * Builds the world the support tests run in and fills it with hand-made items. SetUp must finish
 * first, since the item makers look up the fast area entry that a placed item gets. Boxes and
 * characters share one path: the item is placed in the store, its entry's element is swapped for
 * one built here, and a physics body is attached to that.
 */
#include "tests/motion/supports/SupportWorld.h"

#include "motion/collision/CollisionShapes.h"
#include "motion/supports/MovingSupport.h"
#include "motion/supports/WaypointPath.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/fastarea/FastAreaEntry.h"

void SupportWorld::SetUp()
{
    buildWorld({FirstMap}, 16);
    // A fatal failure inside buildWorld only returns from that helper, so it has to be checked
    // before the map is used.
    ASSERT_FALSE(HasFatalFailure());
    ItemHandleTable::init();
    physics = std::make_unique<GlobalPhysics>(0);
    area = std::make_unique<FastArea>();
    view.setCameraMode(0);
    view.setCameraTarget(1024.0f, 1024.0f, 0.0f);
    area->update(&view, maps[FirstMap].get(), true, true);
}

void SupportWorld::TearDown()
{
    // Supports go first, while the items they carry still exist; the rest is released in reverse
    // order of SetUp.
    MovingSupport::destroyAll();
    area.reset();
    physics.reset();
    tearDownWorld();
}

MapItemStore& SupportWorld::store() { return *maps[FirstMap]->itemStore(); }

Item* SupportWorld::box(std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z, const Vector3& lo,
                        const Vector3& hi)
{
    return shownItem(type, x, y, z, lo, hi, 0, 0.0f, 0.0f);
}

Item* SupportWorld::character(std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z, float radius,
                              float height)
{
    return shownItem(type, x, y, z, Vector3(-radius, -radius, 0), Vector3(radius, radius, height), 2, radius, height);
}

Item* SupportWorld::shownItem(std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z, const Vector3& lo,
                              const Vector3& hi, std::uint16_t shape, float radius, float height)
{
    Item* made = store().createItem(type, 7, x, y, z, Item::flagSolid);
    Item* item = made ? store().placeItem(x, y, z, nullptr) : nullptr;
    FastAreaEntry* entry = item ? store().getFastAreaEntry(item) : nullptr;
    if (!entry)
        return nullptr;
    // The fixture keeps the buffer because the mesh is handed only a raw pointer to it.
    meshes.push_back(makeBoxMesh(lo, hi));
    auto node = std::make_unique<ElementInstance>();
    auto drawn = std::make_unique<Mesh>();
    drawn->initFromBuffer(meshes.back().get());
    node->setMesh(std::move(drawn));
    auto* element = new Element;
    element->setRoot(std::move(node));
    element->minimum = lo;
    element->maximum = hi;
    element->centre = (lo + hi) * 0.5f;
    // Half the box's diagonal: a 200 x 200 x 20 box gives about 141.8.
    element->radius = (hi - lo).length() * 0.5f;
    element->collisionShape = shape;
    element->cylinderRadius = radius;
    element->cylinderHeight = height;
    delete entry->element;
    entry->element = element;
    element->item = item;
    store().positionElement(item, *entry);
    PhysicsBodySink::attachItemBody(item, element);
    // Read only after the attach call, which is given the element to work on.
    entry->body = element->collisionBody;
    // A character's body is placed once made, as the store's placement does for the game's.
    if (shape != 0)
        PhysicsBodySink::elementMoved(element);
    return item;
}

void SupportWorld::marker(std::int32_t x, std::int32_t y, std::int16_t z, int tag)
{
    Item* item = store().createItem(WaypointPath::markerType, 7, x, y, z, 0) ? store().placeItem(x, y, z, nullptr)
                                                                             : nullptr;
    // On failure this leaves only marker; the calling test runs on unless it checks
    // HasFatalFailure.
    ASSERT_NE(item, nullptr);
    item->setTag(static_cast<std::uint16_t>(tag));
}
