/*
 * Gives each test a fresh map, item store and handle table, an empty contact log and a scene to
 * fill with objects. A test makes an item, wraps it in an object over a ten-unit box and reads
 * what the world announces from the shared log. The handler, gameRunning and loadingSave are
 * static and outlive a test, so tearDown puts them back whatever the test did to them.
 */
#pragma once
// Collision tests with items: a flat map with its item store and handle table, types with the
// collision bits, a scene of models and the contact-event log.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "motion/collision/CollisionObject.h"
#include "tests/motion/collision/CollisionScene.h"
#include "tests/world/FastAreaWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

namespace collisiontest {

// Kept at namespace scope because the world is given logContact as a plain function, which cannot
// carry a pointer to the fixture.
inline std::vector<std::tuple<Item*, Item*, int>> contactLog;

inline void logContact(Item* first, Item* second, int value)
{
    contactLog.emplace_back(first, second, value);
}

class CollisionFixture : public ::testing::Test, protected FastAreaWorld {
protected:
    static constexpr std::uint16_t Plain = PlainA;
    static constexpr std::uint16_t Immovable = 1310;
    static constexpr std::uint16_t KindTwo = 1311;
    static constexpr std::uint16_t KindFour = 1312;
    static constexpr std::uint16_t KeepsMesh = 1313;
    static constexpr std::uint16_t HeavyCharacter = 5;

    void SetUp() override
    {
        buildWorld({FirstMap}, 16);
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::setCurrentStore(maps[FirstMap]->itemStore());
        ItemHandleTable::init();
        Type::get(Immovable)->weight = Type::weightImmovable;
        Type::get(HeavyCharacter)->weight = Type::weightImmovable;
        Type::get(KindTwo)->flags = 0x2;
        Type::get(KindFour)->flags = 0x4;
        Type::get(KeepsMesh)->flags2 = 0x1;
        contactLog.clear();
        CollisionWorld::setContactEventHandler(logContact);
    }

    void TearDown() override
    {
        // The handler goes first so that removing the leftover objects logs nothing, and the
        // objects go before the item store and world their items live in.
        CollisionWorld::setContactEventHandler(nullptr);
        CollisionWorld::gameRunning = true;
        CollisionWorld::loadingSave = false;
        scene.world.removeAll();
        ItemHandleTable::setCurrentStore(nullptr);
        tearDownWorld();
    }

    Item* item(std::uint16_t type, std::int32_t x = 100, std::int32_t y = 100)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        Item* made = store.createItem(type, 7, x, y, 0, Item::flagSolid);
        return made ? store.placeItem(x, y, 0, nullptr) : nullptr;
    }

    CollisionObject* object(Item* owner, float x = 0.0f)
    {
        CollisionObject* o = scene.add(scene.model({scene.box(Vector3(0, 0, 0), Vector3(10, 10, 10))}, Vector3(x, 0, 0)));
        // Written straight to the field: setItem would also build a collision box for a movable
        // type and so replace the mesh.
        o->item = owner;
        return o;
    }

    // Binds the object and its model to the item, as the fast area does.
    static void bind(CollisionObject* o, Item* owner)
    {
        o->model->item = owner;
        o->setItem(owner);
    }

    CollisionScene scene;
};

} // namespace collisiontest
