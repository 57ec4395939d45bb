#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "core/detail/LittleEndian.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "tests/motion/collision/CollisionFixture.h"
#include "tests/support/TerrainWriter.h"
#include "tests/world/FastAreaWorld.h"
#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/ItemServices.h"
#include "world/PhysicsBodySink.h"
#include "world/UsecodeEventSink.h"
#include "world/GameMapTable.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaCell.h"
#include "world/fastarea/FastAreaEntry.h"
#include "world/fastarea/TerrainCell.h"

namespace collisiontest {

// A map of 16 x 16 tiles: land at 1600 in the west half, a basin at 400 under water at 1200 in the
// east half. The fast area, the physics system and its hooks run as in the game.
class PhysicsWorldTest : public ::testing::Test, protected FastAreaWorld {
protected:
    static constexpr std::uint16_t Heavy = 1320;
    static constexpr std::uint16_t Crate = 1321;
    static constexpr std::uint16_t Rock = 1322;

    void SetUp() override
    {
        TerrainDataWriter terrain = testsupport::TerrainWriter::fromHeights(16, 16, [](int tx, int) {
            return tx < 8 ? 1600 : 400;
        });
        terrain.waterHeight = 1200;
        setUpWorld(terrain, 1024.0f, 1024.0f);
    }

    // The map on that terrain with the fast area around (x, y).
    void setUpWorld(const TerrainDataWriter& terrain, float x, float y)
    {
        buildWorld({FirstMap}, 16, &terrain);
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::init();
        Type::get(Heavy)->weight = 64;  // mass 100, displaces 1: sinks
        Type::get(Crate)->weight = 32;  // mass 10
        Type::get(Crate)->volume = 64;  // displaces 100: floats
        Type::get(Rock)->weight = Type::weightImmovable;
        physics = std::make_unique<GlobalPhysics>(0);
        area = std::make_unique<FastArea>();
        view.setCameraMode(0);
        view.setCameraTarget(x, y, 0.0f);
        area->update(&view, maps[FirstMap].get(), true, true);
        ASSERT_EQ(physics->map(), maps[FirstMap].get());
    }

    // The start map (14) of the sample world read from source, its terrain as the world builder
    // writes it, with the fast area around (x, y).
    void setUpSampleStartMap(const char* source, float x, float y)
    {
        SampleWorld world;
        std::string error;
        ASSERT_TRUE(world.parseFile(source, error)) << error;
        const auto start = std::find_if(world.maps.begin(), world.maps.end(),
                                        [](const SampleWorld::Map& m) { return m.number == 14; });
        ASSERT_NE(start, world.maps.end());
        setUpWorld(SampleWorldWriter::terrainOf(*start), x, y);
    }

    void TearDown() override
    {
        area.reset();
        physics.reset();
        tearDownWorld();
    }

    MapItemStore& store() { return *maps[FirstMap]->itemStore(); }

    // A solid item of type shown in the fast area with a 20-unit box model (height units tall)
    // standing on its position.
    Item* box(std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z, bool withBody = true,
              float height = 20.0f)
    {
        Item* made = store().createItem(type, 7, x, y, z, Item::flagSolid);
        Item* item = made ? store().placeItem(x, y, z, nullptr) : nullptr;
        FastAreaEntry* entry = item ? store().getFastAreaEntry(item) : nullptr;
        if (!entry)
            return nullptr;
        meshes.push_back(makeBoxMesh(Vector3(-10, -10, 0), Vector3(10, 10, height)));
        auto node = std::make_unique<ElementInstance>();
        auto drawn = std::make_unique<Mesh>();
        drawn->initFromBuffer(meshes.back().get());
        node->setMesh(std::move(drawn));
        auto* element = new Element;
        element->setRoot(std::move(node));
        element->minimum = Vector3(-10, -10, 0);
        element->maximum = Vector3(10, 10, height);
        element->centre = Vector3(0, 0, height / 2.0f);
        element->radius = std::max(18.0f, Vector3(10.0f, 10.0f, height / 2.0f).length());
        delete entry->element;
        entry->element = element;
        element->item = item;
        store().positionElement(item, *entry);
        if (withBody)
            PhysicsBodySink::attachItemBody(item, element);
        entry->body = element->collisionBody;
        return item;
    }

    // Ticks at 30 frames a second until no body moves (at most 30 s of game time).
    int runUntilRest()
    {
        int frames = 0;
        while (physics->bodyCount() && frames < 900) {
            physics->step(1.0f / 30.0f);
            ++frames;
        }
        return frames;
    }

    std::vector<std::unique_ptr<MeshBuffer>> meshes;
    WorldView view;
    std::unique_ptr<GlobalPhysics> physics;
    std::unique_ptr<FastArea> area;
};

} // namespace collisiontest
