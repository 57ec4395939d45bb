/*
 * Drives rigid bodies and item motion through an item store, a fast area and a collision world
 * built over a small terrain. The base fixture builds the map, then the physics, then the fast
 * area, and its box helper turns an item into one with a drawn element and a collision body. The
 * tests launch or move such items, step the physics by hand and read back positions, velocities,
 * saved bytes and contact events. Derived fixtures swap in the sample world's terrain or record
 * the events that moving an item sends. Event handlers and log sinks are global, so they are taken
 * out again after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "core/detail/LittleEndian.h"
#include "motion/CollisionObject.h"
#include "motion/CollisionShapes.h"
#include "motion/CollisionWorld.h"
#include "motion/GlobalPhysics.h"
#include "motion/ItemPhysicsBody.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "tests/motion/CollisionFixture.h"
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
namespace {

// A map of 16 x 16 tiles: land at 1600 in the west half, a basin at 400 under water at 1200 in the
// east half. The fast area, the physics system and its hooks run as in the game.
class PhysicsWorldTest : public ::testing::Test, protected FastAreaWorld {
protected:
    static constexpr std::uint16_t Heavy = 1320;
    static constexpr std::uint16_t Crate = 1321;
    static constexpr std::uint16_t Rock = 1322;

    void SetUp() override
    {
        // Tiles are 128 units wide, so the border between land and basin lies at x = 1024: an item
        // at x = 500 is on tile 3, over land, and one at x = 1500 on tile 11, over the basin.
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
        // A fatal failure inside buildWorld returns from that function alone, so it has to be
        // asked for here before the half-built world is used.
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::init();
        Type::get(Heavy)->weight = 64;  // mass 100, displaces 1: sinks
        Type::get(Crate)->weight = 32;  // mass 10
        Type::get(Crate)->volume = 64;  // displaces 100: floats
        Type::get(Rock)->weight = Type::weightImmovable;
        // Created before the fast area, whose first update has to give the physics its map; the
        // last line of this function checks that it did.
        physics = std::make_unique<GlobalPhysics>(0);
        area = std::make_unique<FastArea>();
        view.setCameraMode(0);
        view.setCameraTarget(x, y, 0.0f);
        area->update(&view, maps[FirstMap].get(), true, true);
        ASSERT_EQ(physics->map(), maps[FirstMap].get());
    }

    // Taken down against the order of the set-up: the area, whose entries refer to collision
    // bodies, goes before the physics, and the map that both use goes last.
    void TearDown() override
    {
        area.reset();
        physics.reset();
        tearDownWorld();
    }

    MapItemStore& store() { return *maps[FirstMap]->itemStore(); }

    // A solid item of type shown in the fast area with a 20-unit box model standing on its position.
    Item* box(std::uint16_t type, std::int32_t x, std::int32_t y, std::int32_t z, bool withBody = true)
    {
        Item* made = store().createItem(type, 7, x, y, z, Item::flagSolid);
        Item* item = made ? store().placeItem(x, y, z, nullptr) : nullptr;
        // An item that is not in the fast area has no entry and can carry neither element nor
        // body, so the caller gets null.
        FastAreaEntry* entry = item ? store().getFastAreaEntry(item) : nullptr;
        if (!entry)
            return nullptr;
        // The mesh is filled from a raw pointer to this buffer, so the fixture keeps the buffer.
        // Growing the vector moves the owning pointers but not the buffers, so earlier meshes stay
        // valid.
        meshes.push_back(makeBoxMesh(Vector3(-10, -10, 0), Vector3(10, 10, 20)));
        auto node = std::make_unique<ElementInstance>();
        auto drawn = std::make_unique<Mesh>();
        drawn->initFromBuffer(meshes.back().get());
        node->setMesh(std::move(drawn));
        auto* element = new Element;
        element->setRoot(std::move(node));
        // The bounds are written by hand to match the box. Its corners are about 17.3 units from
        // the centre (0, 0, 10), which the radius of 18 covers.
        element->minimum = Vector3(-10, -10, 0);
        element->maximum = Vector3(10, 10, 20);
        element->centre = Vector3(0, 0, 10);
        element->radius = 18.0f;
        // The entry owns its element, so the one it had is deleted before the pointer is replaced.
        delete entry->element;
        entry->element = element;
        element->item = item;
        store().positionElement(item, *entry);
        if (withBody)
            PhysicsBodySink::attachItemBody(item, element);
        // The entry and the element must name the same body. Without withBody the new element has
        // none, and the entry's pointer becomes null as well.
        entry->body = element->collisionBody;
        return item;
    }

    // Ticks at 30 frames a second until no body moves (at most 30 s of game time).
    int runUntilRest()
    {
        int frames = 0;
        // The limit of 900 frames keeps a body that never settles from hanging the test. A caller
        // that wants to know whether it really came to rest must look at the body count as well as
        // at the answer.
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

TEST(RigidBodyMathTest, BoxInertiaFromAMeshAndPointsInsideAConvexSet)
{
    // A 2 x 4 x 6 box of mass 12: inertia diag(52, 40, 20).
    auto mesh = makeBoxMesh(Vector3(0, 0, 0), Vector3(2, 4, 6));
    Matrix34 inverse;
    // The inertia about an axis is mass / 12 times the sum of the squares of the other two sides:
    // 16 + 36 = 52 about x, 4 + 36 = 40 about y and 4 + 16 = 20 about z. The matrix holds the
    // reciprocals. The box starts at the origin and is not centred on it, which must not matter.
    boxInverseInertia(inverse, *mesh, 12.0f);
    EXPECT_NEAR(inverse.m[0][0], 1.0f / 52.0f, 1e-6f);
    EXPECT_NEAR(inverse.m[1][1], 1.0f / 40.0f, 1e-6f);
    EXPECT_NEAR(inverse.m[2][2], 1.0f / 20.0f, 1e-6f);

    // The unit cube as six outward planes.
    const std::vector<Plane> cube = {Plane(Vector3(1, 0, 0), -1), Plane(Vector3(-1, 0, 0), 0),
                                     Plane(Vector3(0, 1, 0), -1), Plane(Vector3(0, -1, 0), 0),
                                     Plane(Vector3(0, 0, 1), -1), Plane(Vector3(0, 0, -1), 0)};
    EXPECT_TRUE(behindAllPlanes(Vector3(0.5f, 0.5f, 0.5f), cube));
    // A corner of the cube lies on three planes, where 1 - 1 = 0, and still counts as inside. The
    // next point is 0.5 in front of the top plane and is outside, and an empty set of planes
    // excludes nothing.
    EXPECT_TRUE(behindAllPlanes(Vector3(1, 1, 1), cube));
    EXPECT_FALSE(behindAllPlanes(Vector3(0.5f, 0.5f, 1.5f), cube));
    EXPECT_TRUE(behindAllPlanes(Vector3(9, 9, 9), {}));
}

TEST_F(PhysicsWorldTest, ADroppedBoxFallsOntoTheTerrainAndRests)
{
    ItemHandle handle(box(Heavy, 500, 500, 1800));
    ASSERT_NE(handle.get(), nullptr);
    ASSERT_NE(store().getFastAreaEntry(handle.get())->body, nullptr);
    // Launched without any speed, so gravity alone has to move it. A body stays in the list while
    // it moves and leaves it when it comes to rest.
    ASSERT_TRUE(physics->launch(handle.get(), Vector3(), Vector3()));
    EXPECT_EQ(physics->bodyCount(), 1u);
    const int frames = runUntilRest();
    EXPECT_EQ(physics->bodyCount(), 0u);
    // About 0.45 s of fall, then a short while on the ground.
    EXPECT_GT(frames, 10);
    // A fall of 0.45 s is about 14 frames at 30 a second, so the bounds leave room for the
    // settling time but catch a body that stops in the air or keeps jittering.
    EXPECT_LT(frames, 200);
    ASSERT_NE(handle.get(), nullptr);
    EXPECT_NEAR(handle.get()->z(), 1600, 2);
}

// The start map of the sample world, its terrain as the world builder writes it.
class SampleTerrainPhysicsTest : public PhysicsWorldTest {
protected:
    static constexpr float DropX = 6500.0f;
    static constexpr float DropY = 10450.0f;

    void SetUp() override
    {
        SampleWorld world;
        std::string error;
        ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
        // The start map is looked up by its number, so its place in the list does not matter.
        const auto start = std::find_if(world.maps.begin(), world.maps.end(),
                                        [](const SampleWorld::Map& m) { return m.number == 14; });
        ASSERT_NE(start, world.maps.end());
        // The sample's terrain is built under the fixture's own map number, so the helpers of the
        // base fixture work on it unchanged.
        setUpWorld(SampleWorldWriter::terrainOf(*start), DropX, DropY);
    }
};

TEST_F(SampleTerrainPhysicsTest, ADroppedBoxComesToRestOnTheSampleTerrain)
{
    const GameMap& map = *maps[FirstMap];
    const int x = static_cast<int>(DropX);
    const int y = static_cast<int>(DropY);
    // The 20-unit box rests on the highest ground under its footprint.
    int low = map.getHeight(x, y);
    // The centre and the four corners of the footprint, 10 units to each side, give the range in
    // which the box may come to rest.
    int high = low;
    for (int dx : {-10, 10})
        for (int dy : {-10, 10}) {
            low = std::min(low, map.getHeight(x + dx, y + dy));
            high = std::max(high, map.getHeight(x + dx, y + dy));
        }
    // The ground has to be well above the water here, or the box could float and the comparison
    // with the terrain height would mean nothing.
    ASSERT_GT(low, static_cast<int>(map.getWaterHeight(DropX, DropY)) + 50);
    ItemHandle handle(box(Heavy, x, y, high + 300));
    ASSERT_NE(handle.get(), nullptr);
    ASSERT_TRUE(physics->launch(handle.get(), Vector3(), Vector3()));
    const int frames = runUntilRest();
    EXPECT_EQ(physics->bodyCount(), 0u);
    ASSERT_NE(handle.get(), nullptr);
    EXPECT_GT(frames, 10); // it fell for a while first
    // Which point carries the box depends on how it tips while settling, so any height from the
    // lowest to the highest sample is accepted, with 2 units of tolerance.
    EXPECT_GE(handle.get()->z(), low - 2);
    EXPECT_LE(handle.get()->z(), high + 2);
}

TEST_F(PhysicsWorldTest, ABodyWeighsItsItemWithEverythingInside)
{
    ItemHandle crate(box(Crate, 500, 500, 1800));
    Item* inner = store().createItem(Heavy, 7, 520, 500, 1800, Item::flagSolid);
    inner = inner ? store().placeItem(520, 500, 1800, nullptr) : nullptr;
    ASSERT_NE(inner, nullptr);
    // The inner item is first placed in the map like any other and then moved into the crate, so
    // the launch has to count what the crate contains.
    ASSERT_NE(crate.get()->addContent(inner), nullptr);
    ASSERT_TRUE(physics->launch(crate.get(), Vector3(), Vector3()));
    ASSERT_EQ(physics->bodyCount(), 1u);
    // The crate's own mass of 10 plus 100 for the heavy item inside it.
    EXPECT_NEAR(physics->body(0)->mass, 110.0f, 1e-3f);
    EXPECT_NEAR(physics->body(0)->inverseMass, 1.0f / 110.0f, 1e-6f);
}

TEST_F(PhysicsWorldTest, DebugActionsPushAlongTheViewAndScatterOnlyNearbyItems)
{
    ItemHandle pushed(box(Heavy, 500, 500, 1800));
    // The direction is brought to length 1 and then scaled to a speed of 50: (0, 3, 4) has length
    // 5, which gives a velocity of (0, 30, 40). A zero vector has no direction and is refused
    // below.
    ASSERT_TRUE(physics->pushAlongView(pushed.get(), Vector3(0, 3, 4)));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_NEAR(physics->body(0)->velocity.y, 30.0f, 1e-4f);
    EXPECT_NEAR(physics->body(0)->velocity.z, 40.0f, 1e-4f);
    EXPECT_FALSE(physics->pushAlongView(pushed.get(), Vector3()));
    // Launching an item that already moves adds to its velocity, so the bodies are cleared before
    // the next push is measured.
    physics->clearBodies();

    // Through the pick under the pointer and the camera's view (forward along +y before any move).
    ViewState pointer;
    WorldView camera;
    // Nothing has been picked yet, so there is no item to push.
    EXPECT_FALSE(physics->pushAlongView(pointer, camera));
    pointer.setPicks(Vector3(), nullptr, pushed.get(), 0, 0, 0, 0);
    ASSERT_TRUE(physics->pushAlongView(pointer, camera));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_NEAR(physics->body(0)->velocity.y, 50.0f, 1e-4f);
    physics->clearBodies();

    ItemHandle near(box(Heavy, 600, 500, 1800));
    ItemHandle far(box(Heavy, 900, 500, 1800));
    physics->scatterAround(pointer);
    // The picked item itself at x = 500 and the one 100 units away are thrown; the one 400 units
    // away is left alone.
    EXPECT_EQ(physics->bodyCount(), 2u);
    for (std::size_t i = 0; i < physics->bodyCount(); ++i) {
        EXPECT_NE(physics->body(i)->getItem(), far.get());
        EXPECT_FLOAT_EQ(physics->body(i)->velocity.z, 300.0f);
        // The sideways speed is random and its range is not symmetric: 199 is the largest value on
        // the positive side.
        EXPECT_GE(physics->body(i)->velocity.x, -200.0f);
        EXPECT_LE(physics->body(i)->velocity.x, 199.0f);
    }
}

TEST_F(PhysicsWorldTest, ALaunchedCrateFloatsInTheWaterAndComesToRest)
{
    // Starts at 900, between the basin's floor at 400 and the water at 1200, so it is under water
    // from the first tick.
    ItemHandle crate(box(Crate, 1500, 1000, 900));
    ASSERT_NE(crate.get(), nullptr);
    ASSERT_TRUE(physics->launch(crate.get(), Vector3(60, 0, 200), Vector3()));
    int frames = 0;
    float highest = 0.0f;
    // Steps by hand instead of calling runUntilRest, because the highest point on the way is
    // needed as well.
    while (physics->bodyCount() && frames < 900) {
        physics->step(1.0f / 30.0f);
        highest = std::max(highest, static_cast<float>(crate.get()->z()));
        ++frames;
    }
    EXPECT_EQ(physics->bodyCount(), 0u);
    // It rose to the surface and settles there, held up by the water.
    EXPECT_GT(highest, 1100.0f);
    EXPECT_GT(crate.get()->z(), 1100);
    EXPECT_LT(crate.get()->z(), 1250);
}

TEST_F(PhysicsWorldTest, TheWaterLevelOfABodyRidesTheWaves)
{
    GameMapTable table;
    GameMap& map = *maps[FirstMap];
    Item* item = box(Crate, 1500, 1000, 900);
    FastAreaEntry* entry = store().getFastAreaEntry(item);
    // Centre (1500, 1000, 910): tile (11, 7); with the x phase 0.5 the table is read at column
    // (11 + 0.5) x 8 & 63 = 28, row 7 x 8 = 56.
    map.waveXPhase = 0.5f;
    // The row comes first. The column is (11 + 0.5) x 8 = 92, and 92 & 63 wraps it to 28.
    table.waveTable[56][28] = -2.0f;
    const float amplitude = map.getWaveHeight(1500, 1000);
    // With an amplitude of zero the wave would add nothing, and the comparison below would pass
    // without testing it.
    ASSERT_GT(amplitude, 0.0f);
    ItemPhysicsBody body(item, static_cast<CollisionObject*>(entry->body), physics->map());
    // The table value scales the amplitude, so -2 puts the level two amplitudes below the still
    // water. The cast drops the fraction just as the stored integer does.
    EXPECT_EQ(body.waterLevel, static_cast<std::int32_t>(map.getWaterHeight(1500, 1000) - 2.0f * amplitude));
    map.waveXPhase = 0.0f;
}

TEST_F(PhysicsWorldTest, ABodyPushedBelowZeroEndsWithItsFallReversed)
{
    Item* item = box(Heavy, 500, 500, 1700);
    FastAreaEntry* entry = store().getFastAreaEntry(item);
    // Built directly on the item's collision object and not through a launch, so the test can take
    // a single step and see its answer.
    ItemPhysicsBody body(item, static_cast<CollisionObject*>(entry->body), physics->map());
    body.velocity = Vector3(0, 0, -20000);
    // In 0.1 s this speed covers 2000 units, which would take the box from 1700 to -300. The step
    // answers false, turns the vertical speed round and leaves the element where it was.
    EXPECT_FALSE(body.step(0.1f));
    EXPECT_EQ(body.velocity.z, 20000.0f);
    EXPECT_EQ(entry->element->getPosition().z, 1700.0f);
}

TEST_F(PhysicsWorldTest, LaunchRefusesWhatCannotMoveAndAddsToWhatMoves)
{
    Item* rock = box(Rock, 500, 500, 1600);
    Item* character = box(5, 600, 500, 1600);
    Item* loose = box(Heavy, 700, 500, 1700);
    ASSERT_TRUE(rock && character && loose);
    EXPECT_FALSE(physics->launch(rock, Vector3(0, 0, 10), Vector3()));
    EXPECT_FALSE(physics->launch(character, Vector3(0, 0, 10), Vector3()));
    // The solid bit is taken off for one launch and put back, so this refusal is due to that bit
    // alone.
    loose->setFlags(loose->flags() & ~Item::flagSolid);
    EXPECT_FALSE(physics->launch(loose, Vector3(0, 0, 10), Vector3()));
    loose->setFlags(loose->flags() | Item::flagSolid);
    EXPECT_EQ(physics->bodyCount(), 0u);
    EXPECT_TRUE(physics->launch(loose, Vector3(10, 0, 0), Vector3()));
    // A second launch of a moving item makes no second body but adds to the first one's velocity:
    // 10 + 5 = 15.
    EXPECT_TRUE(physics->launch(loose, Vector3(5, 0, 0), Vector3()));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_FLOAT_EQ(physics->body(0)->velocity.x, 15.0f);
    // A body whose item is destroyed is dropped at the next tick.
    store().destroyItem(loose, true);
    physics->step(0.01f);
    EXPECT_EQ(physics->bodyCount(), 0u);
}

TEST_F(PhysicsWorldTest, RemovingAnItemSendsItsContactEventsOnce)
{
    contactLog.clear();
    CollisionWorld::setContactEventHandler(logContact);
    Item* a = box(Heavy, 500, 500, 1600);
    Item* b = box(Heavy, 530, 500, 1600);
    ASSERT_TRUE(a && b);
    auto* object = static_cast<CollisionObject*>(store().getFastAreaEntry(a)->body);
    // The touch is recorded on one side only and marked as already announced, which is what makes
    // its end worth an event. Destroying the item then tells both sides, once in each order.
    object->addContact(b, ContactRecord::FlagAnnounced, 3);
    store().destroyItem(a, true);
    ASSERT_EQ(contactLog.size(), 2u);
    EXPECT_EQ(std::get<1>(contactLog[0]), b);
    EXPECT_EQ(std::get<0>(contactLog[1]), b);
    // While a saved game is read, touches end without events.
    loadingSavedGame = true;
    static_cast<CollisionObject*>(store().getFastAreaEntry(b)->body)->addContact(a, ContactRecord::FlagAnnounced, 1);
    Item* c = box(Heavy, 560, 500, 1600);
    static_cast<CollisionObject*>(store().getFastAreaEntry(c)->body)->addContact(b, ContactRecord::FlagAnnounced, 4);
    store().destroyItem(c, true);
    loadingSavedGame = false;
    CollisionWorld::setContactEventHandler(nullptr);
    EXPECT_EQ(contactLog.size(), 2u);
}

TEST_F(PhysicsWorldTest, RebuildingABodyKeepsItOrMakesANewOneAfterItsTouchesEnd)
{
    contactLog.clear();
    CollisionWorld::setContactEventHandler(logContact);
    Item* a = box(Heavy, 500, 500, 1600);
    Item* b = box(Heavy, 530, 500, 1600);
    ASSERT_TRUE(a && b);
    FastAreaEntry* entry = store().getFastAreaEntry(a);
    auto* kept = static_cast<CollisionObject*>(entry->body);
    kept->addContact(b, ContactRecord::FlagAnnounced, 3);

    // Kept: the same body takes the Element's new shape (twice as large) and keeps its touches.
    entry->element->setScale(Vector3(2, 2, 2));
    entry->rebuildBody(store(), true);
    EXPECT_EQ(entry->body, kept);
    EXPECT_EQ(entry->element->collisionBody, kept);
    Vector3 lo, hi;
    kept->keyBounds(lo, hi);
    // The 20-unit box is 40 wide at scale 2, and the bounds reach about one unit further on each
    // side.
    EXPECT_NEAR(hi.x - lo.x, 42.0f, 1.0f);
    EXPECT_TRUE(kept->hasContact(b));
    EXPECT_TRUE(contactLog.empty());

    // Rebuilt: the old body's announced touch ends with its events, a new body stands in its place.
    entry->rebuildBody(store(), false);
    CollisionWorld::setContactEventHandler(nullptr);
    EXPECT_EQ(contactLog.size(), 2u);
    ASSERT_NE(entry->body, nullptr);
    // Both pointers have to follow the new body; one left behind would refer to the body that was
    // replaced.
    EXPECT_EQ(entry->element->collisionBody, entry->body);
    auto* made = static_cast<CollisionObject*>(entry->body);
    EXPECT_EQ(made->item, a);
    EXPECT_FALSE(made->hasContact(b));
    made->keyBounds(lo, hi);
    EXPECT_NEAR((lo.x + hi.x) / 2.0f, 500.0f, 1.0f);
}

TEST_F(PhysicsWorldTest, CellActivationMakesTheBodiesOfItsItemsAndEntriesTraceWhyTheyHaveNone)
{
    std::vector<std::string> traces;
    // The sink refers to a local vector, so the previous one is kept and put back before the test
    // ends.
    const LogSink previous = setLogSink([&](const char* text) { traces.emplace_back(text); });
    Item* a = box(Heavy, 500, 500, 1600, false);
    Item* b = box(Heavy, 600, 500, 1600, false);
    ASSERT_TRUE(a && b);
    FastAreaEntry* entryA = store().getFastAreaEntry(a);
    FastAreaEntry* entryB = store().getFastAreaEntry(b);
    ASSERT_EQ(entryA->body, nullptr);
    ASSERT_EQ(entryB->body, nullptr);
    // Activating the cell's physics gives every item in it its body.
    area->cellAt(0, 0)->flags &= ~FastAreaCell::flagPhysics;
    area->getTerrainCell(0, 0)->flags &= ~TerrainCell::FlagPhysics;
    ASSERT_EQ(area->activateCells(500, 500, 500, 500, false), 1);
    ASSERT_NE(entryA->body, nullptr);
    EXPECT_EQ(entryA->body, entryA->element->collisionBody);
    EXPECT_EQ(static_cast<CollisionObject*>(entryA->body)->item, a);
    EXPECT_NE(entryB->body, nullptr);

    // A later item of an active cell gets its body through its entry.
    Item* c = box(Heavy, 700, 500, 1600, false);
    FastAreaEntry* entryC = store().getFastAreaEntry(c);
    ASSERT_EQ(entryC->body, nullptr);
    // The body is made on request here, with no new activation of the cell.
    EXPECT_NE(entryC->getPhysicsBody(c, true), nullptr);

    // Outside the grid, or without an Element, there is none, and the trace says why.
    Item* d = box(Heavy, 800, 500, 1600, false);
    FastAreaEntry* entryD = store().getFastAreaEntry(d);
    traces.clear();
    // Moves the element and not the item, to a place left of the grid. The second argument of
    // getPhysicsBody decides whether the refusal is traced: the call with false stays silent and
    // the one with true logs.
    entryD->element->setPosition(-100.0f, 500.0f, 1600.0f);
    EXPECT_EQ(entryD->getPhysicsBody(d, false), nullptr);
    EXPECT_TRUE(traces.empty());
    EXPECT_EQ(entryD->getPhysicsBody(d, true), nullptr);
    delete entryD->element;
    // The entry owns its element, so a pointer left set after the delete would be freed a second
    // time.
    entryD->element = nullptr;
    EXPECT_EQ(entryD->getPhysicsBody(d, true), nullptr);
    setLogSink(previous);
    EXPECT_EQ(traces, (std::vector<std::string>{"Type 1320 trying to move to (-100,500,1600) outside the fast area!",
                                                 "Item of type 1320 without an instance is trying to get a collision shape"}));
}

TEST_F(PhysicsWorldTest, TheSaveRecordRoundTrips)
{
    Item* a = box(Heavy, 500, 500, 1700);
    Item* b = box(Heavy, 800, 500, 1700);
    ASSERT_TRUE(physics->launch(a, Vector3(1, 2, 3), Vector3(0, 0, 4)));
    auto* object = static_cast<CollisionObject*>(store().getFastAreaEntry(b)->body);
    object->addContact(a, ContactRecord::FlagAnnounced, 9);
    // Set by hand to a value that the loaded body can be recognised by.
    physics->body(0)->blockedTime = 0.5f;

    // The handle table keeps the rows between a save and its load.
    const ItemHandle keepA(a);
    const ItemHandle keepB(b);
    std::vector<std::uint8_t> saved;
    physics->prepareSave();
    physics->save(saved);
    const Vector3 centre = physics->body(0)->centre;

    // Removed after the save, so a touch found after the load can have come only from the record.
    object->removeContact(object->contacts);
    static GameMap* mapSeven = nullptr;
    mapSeven = maps[FirstMap].get();
    std::size_t offset = 0;
    // A load starts from an empty physics state; the shown items get their bodies again.
    physics->clear();
    for (Item* shown : {a, b}) {
        FastAreaEntry* entry = store().getFastAreaEntry(shown);
        PhysicsBodySink::attachItemBody(shown, entry->element);
        // Clearing the physics dropped the old bodies, so the entry has to take over the new
        // pointer. For the same reason the collision object is fetched again below.
        entry->body = entry->element->collisionBody;
    }
    object = static_cast<CollisionObject*>(store().getFastAreaEntry(b)->body);
    ASSERT_TRUE(physics->load(saved, offset, [](int) { return mapSeven; }));
    // The offset has moved past the whole record, so a reader of something stored after it would
    // start at the right byte.
    EXPECT_EQ(offset, saved.size());
    ASSERT_EQ(physics->bodyCount(), 1u);
    const ItemPhysicsBody& loaded = *physics->body(0);
    EXPECT_EQ(loaded.item.get(), a);
    EXPECT_EQ(loaded.centre, centre);
    EXPECT_EQ(loaded.velocity, Vector3(1, 2, 3));
    EXPECT_EQ(loaded.angularMomentum, Vector3(0, 0, 4));
    EXPECT_FLOAT_EQ(loaded.blockedTime, 0.5f);
    EXPECT_FLOAT_EQ(loaded.mass, 100.0f);
    ASSERT_NE(object->findContact(a), nullptr);
    EXPECT_EQ(object->findContact(a)->value, 9);

    // Another version, or a record cut short, is refused and keeps nothing.
    for (std::size_t cut : {std::size_t{3}, std::size_t{20}, saved.size() - 4}) {
        std::vector<std::uint8_t> damaged(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
        std::size_t at = 0;
        EXPECT_FALSE(physics->load(damaged, at, nullptr)) << cut;
        EXPECT_EQ(at, 0u);
    }
    std::vector<std::uint8_t> future = saved;
    // The version is stored little-endian, so its low byte comes first and this turns it into
    // version 2.
    future[0] = 2;
    std::size_t at = 0;
    EXPECT_FALSE(physics->load(future, at, nullptr));
    // A body whose orientation (after version, map, marker, row and centre) is not a number.
    std::vector<std::uint8_t> turned = saved;
    const std::uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    // The version, map, marker and row take 4 bytes each and the centre 12, so the orientation
    // starts at byte 28. The four bytes written there are a quiet NaN in little-endian order.
    std::copy(nan, nan + 4, turned.begin() + 28);
    EXPECT_FALSE(physics->load(turned, at, nullptr));
    // The body from the successful load is still there: the refused records did not disturb it.
    EXPECT_EQ(physics->bodyCount(), 1u);
}

TEST_F(PhysicsWorldTest, ALoadedBodyBringsItsShownItemBackIntoTheFastArea)
{
    Item* a = box(Heavy, 500, 500, 1700);
    ASSERT_TRUE(physics->launch(a, Vector3(0, 0, 1), Vector3()));
    const ItemHandle keep(a);
    std::vector<std::uint8_t> saved;
    physics->save(saved);
    physics->clear();
    // Marked shown but without an entry, as after a load of the item pools.
    store().removeFromFastArea(a, false);
    ASSERT_EQ(store().getFastAreaEntry(keep.get()), nullptr);
    // Leaving the fast area drops the entry, and the flag is set by hand to make the state a load
    // can meet: an item that claims to be shown but has no entry.
    keep.get()->setFlags(keep.get()->flags() | Item::flagShown);
    std::size_t offset = 0;
    // No map lookup is passed, since the record names the map that is already in use.
    ASSERT_TRUE(physics->load(saved, offset, nullptr));
    EXPECT_NE(store().getFastAreaEntry(keep.get()), nullptr);
    EXPECT_TRUE(keep.get()->flags() & Item::flagShown);
}

TEST_F(PhysicsWorldTest, AVersionZeroRecordLoadsAndOnlyAnotherMapEmptiesTheWorld)
{
    const auto record = [](std::int32_t version, std::int32_t map) {
        // Twelve bytes: the version, the map number and a last word left at zero.
        std::vector<std::uint8_t> out(12, 0);
        detail::storeU32(out.data(), static_cast<std::uint32_t>(version));
        detail::storeU32(out.data() + 4, static_cast<std::uint32_t>(map));
        return out;
    };
    // A box without an item serves as a marker in the collision world. A record of the same map
    // must leave it there, and one of another map must clear it away.
    physics->addBox(nullptr, Vector3(0, 0, 0), Vector3(10, 10, 10));
    std::size_t offset = 0;
    ASSERT_TRUE(physics->load(record(0, maps[FirstMap]->number), offset, nullptr));
    EXPECT_EQ(offset, 12u);
    EXPECT_FALSE(physics->collisionWorld().empty());
    offset = 0;
    // With no lookup to find the other map the load still succeeds, but the physics is left
    // without a map.
    ASSERT_TRUE(physics->load(record(0, maps[FirstMap]->number + 1), offset, nullptr));
    EXPECT_TRUE(physics->collisionWorld().empty());
    EXPECT_EQ(physics->map(), nullptr);
}

TEST_F(PhysicsWorldTest, AssignRegionStoresTheTerrainHeightOnceWhenAsked)
{
    Item* a = box(Heavy, 1500, 500, 900);
    auto* object = static_cast<CollisionObject*>(store().getFastAreaEntry(a)->body);
    object->updatePosition();
    // Without the flag asking for the height, the call makes no body.
    physics->assignRegion(object);
    EXPECT_EQ(physics->bodyCount(), 0u);
    object->flags |= CollisionObject::FlagTerrainHeightWanted;
    physics->assignRegion(object);
    ASSERT_EQ(physics->bodyCount(), 1u);
    // The item is over the basin, whose floor is at 400; here the field holds the terrain height
    // and not the water's 1200.
    EXPECT_EQ(physics->body(0)->waterLevel, 400);
    EXPECT_TRUE(object->flags & CollisionObject::FlagTerrainHeightStored);
    // Overwritten so that a second store would show: the flag for a stored height must keep the
    // next call from writing 400 again.
    physics->body(0)->waterLevel = 7;
    physics->assignRegion(object);
    EXPECT_EQ(physics->body(0)->waterLevel, 7);
}

// One event as the handler received it. In these tests kind is 1 for a touch that began, 0 for one
// that ended and 2 for a swept one; the defaulted comparison lets whole lists be checked at once.
struct ContactEvent {
    Item* first;
    Item* second;
    int value;
    int kind;
    bool operator==(const ContactEvent&) const = default;
};
std::vector<ContactEvent> contactEvents;
Item* destroyOnContact = nullptr;

// Records the event first and then, when asked, destroys the item that was told. The request is
// cleared after one use, so later events do not try to destroy it again.
void logContactEvent(Item* first, Item* second, int value, int kind)
{
    contactEvents.push_back({first, second, value, kind});
    if (destroyOnContact && destroyOnContact == first) {
        ItemHandle(first).destroy();
        destroyOnContact = nullptr;
    }
}

// Adds the recording of contact events to the physics world. The handler goes in after the world
// is built and comes out before it is taken down, so items removed during the teardown log
// nothing.
class ItemMotionTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        contactEvents.clear();
        UsecodeEventSink::setContactHandler(logContactEvent);
    }
    void TearDown() override
    {
        UsecodeEventSink::setContactHandler(nullptr);
        PhysicsWorldTest::TearDown();
    }
    // The item must have a fast-area entry, as the entry is used without a test; the answer is
    // null when the entry has no body.
    CollisionObject* objectOf(Item* item) { return static_cast<CollisionObject*>(store().getFastAreaEntry(item)->body); }
};

TEST_F(ItemMotionTest, MovesReportTouchesThatBeganEndedOrWereFlagged)
{
    ItemHandle a(box(Heavy, 500, 500, 1600));
    ItemHandle b(box(Heavy, 800, 500, 1600));
    ItemHandle c(box(Heavy, 500, 800, 1600));
    objectOf(a.get())->addContact(b.get(), 0, 7);
    objectOf(a.get())->addContact(c.get(), ContactRecord::FlagOverlapBox, 8);
    const WorldPoint there(510, 500, 1600);
    ASSERT_NE(store().moveItem(a.get(), there, nullptr), nullptr);
    // Sent newest first: the records are walked from the newest (c, one-way: only c is told).
    EXPECT_EQ(contactEvents, (std::vector<ContactEvent>{{a.get(), b.get(), 7, 1}, {b.get(), a.get(), 7, 1},
                                                        {c.get(), a.get(), 8, 1}}));
    // This mark is what keeps the second move below silent although the two items still touch.
    EXPECT_TRUE(objectOf(a.get())->findContact(b.get())->flags & ContactRecord::FlagAnnounced);
    // Still touching: nothing more; no longer touching: the end, and the records go.
    contactEvents.clear();
    store().moveItem(a.get(), there, nullptr);
    EXPECT_TRUE(contactEvents.empty());
    // Takes the touching mark off by hand, as if the items had parted, so the next move sends the
    // end events and removes the records.
    for (ContactRecord* r = objectOf(a.get())->contacts; r; r = r->next)
        r->flags &= ~ContactRecord::FlagTouching;
    store().moveItem(a.get(), there, nullptr);
    EXPECT_EQ(contactEvents, (std::vector<ContactEvent>{{a.get(), b.get(), 7, 0}, {b.get(), a.get(), 7, 0},
                                                        {c.get(), a.get(), 8, 0}}));
    EXPECT_EQ(objectOf(a.get())->contacts, nullptr);

    // While a saved game loads only flagged touches are told.
    contactEvents.clear();
    loadingSavedGame = true;
    // The plain touch is not told during the load, but its record is kept for later. The swept one
    // is told to both sides with kind 2 and its record is removed at once.
    objectOf(a.get())->addContact(b.get(), 0, 1);
    objectOf(a.get())->addContact(c.get(), ContactRecord::FlagSwept, 2);
    store().moveItem(a.get(), there, nullptr);
    EXPECT_EQ(contactEvents, (std::vector<ContactEvent>{{a.get(), c.get(), 2, 2}, {c.get(), a.get(), 2, 2}}));
    EXPECT_EQ(objectOf(a.get())->findContact(c.get()), nullptr);
    EXPECT_NE(objectOf(a.get())->findContact(b.get()), nullptr);
    loadingSavedGame = false;

    // A handler that destroys the moved item makes the move answer null.
    objectOf(a.get())->findContact(b.get())->flags = ContactRecord::FlagTouching;
    // The record left over from the load is reset to a plain touch, so the next move announces it
    // and the handler destroys the item in the middle of that move. The caller learns of it from
    // the null answer and must not go on using its own pointer.
    destroyOnContact = a.get();
    contactEvents.clear();
    EXPECT_EQ(store().moveItem(a.get(), there, nullptr), nullptr);
    EXPECT_EQ(a.get(), nullptr);
}

TEST_F(ItemMotionTest, TheSolidBitAndVelocitiesReachTheBody)
{
    Item* a = box(Heavy, 500, 500, 1800);
    CollisionObject* object = objectOf(a);
    // The body keeps its own non-solid flag, so both ways of changing the item's flags have to
    // pass the change on to it.
    a->maskFlags(~Item::flagSolid);
    EXPECT_TRUE(object->flags & CollisionObject::FlagNonSolid);
    a->setFlagWord(a->flags() | Item::flagSolid);
    EXPECT_FALSE(object->flags & CollisionObject::FlagNonSolid);

    a->launch(Vector3(100, 0, 0));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_EQ(physics->body(0)->velocity, Vector3(100, 0, 0));
    // The spin is random, at most 0.05 x 256 x speed / weight per axis.
    const float limit = 0.05f * 256.0f * 100.0f / static_cast<float>(a->getTotalWeight());
    const Vector3 momentum = physics->body(0)->angularMomentum;
    EXPECT_LE(std::fabs(momentum.x), limit);
    EXPECT_LE(std::fabs(momentum.z), limit);
    // Releasing does not drop the body at once; the next step does.
    a->releaseMotion();
    physics->step(0.01f);
    EXPECT_EQ(physics->bodyCount(), 0u);
}

TEST_F(ItemMotionTest, UseContactReactionsAndPropertiesInAnotherMap)
{
    static std::vector<std::pair<Item*, Item*>> uses;
    uses.clear();
    // Records uses, which arrive as event 3, and answers 5 for whatever event comes, so the answer
    // of use shows whether the item was used directly or the walk was taken.
    ItemServices::get().dispatchEvent = [](Item* item, int event, Item* other, int) {
        if (event == 3)
            uses.emplace_back(item, other);
        return 5;
    };
    Item* lever = box(Crate, 500, 500, 1600);
    EXPECT_EQ(lever->use(nullptr), 5);
    EXPECT_EQ(uses, (std::vector<std::pair<Item*, Item*>>{{lever, nullptr}}));
    // The avatar walks to a usable item when something takes the walk.
    ItemServices::get().approachAndUse = [](Item*, Item*) { return 9; };
    Item* avatar = store().createItem(0, 0, 600, 600, 1600, 0);
    // Bit 3 says that the type handles event 3, which makes the lever a usable item.
    Type::get(Crate)->usecodeEvents = 1u << 3;
    EXPECT_EQ(lever->use(avatar), 9);
    // With nothing to take the walk, the use goes straight to the item and answers 5 again.
    ItemServices::get().approachAndUse = nullptr;
    EXPECT_EQ(lever->use(avatar), 5);
    ItemServices::get().dispatchEvent = nullptr;

    // During play: a shown solid item, or one whose type handles contacts, reacts.
    EXPECT_TRUE(lever->reactsToContact());
    lever->setFlags(lever->flags() & ~Item::flagSolid);
    EXPECT_FALSE(lever->reactsToContact());
    // Bit 4 marks a type that handles contacts, and it makes the item react although the solid
    // flag is off.
    Type::get(Crate)->usecodeEvents = 1u << 4;
    EXPECT_TRUE(lever->reactsToContact());
    Type::get(Crate)->usecodeEvents = 0;

    // Properties of another map's store are reached only outside play.
    GameMapTable table;
    EXPECT_EQ(lever->getPropertyInMap(17, FirstMap), 0);
    mode = 0;
    lever->setPropertyInMap(17, 4, FirstMap);
    EXPECT_EQ(lever->getPropertyInMap(17, FirstMap), 0); // the table does not hold that map
    // The mode is a global, so it is put back to play.
    mode = 1;
}

TEST_F(ItemMotionTest, TheShownElementItsControllerAndTheNullEvent)
{
    Item* crate = box(Crate, 500, 500, 1600);
    FastAreaEntry* entry = store().getFastAreaEntry(crate);
    EXPECT_EQ(crate->getElement(), entry->element);
    EXPECT_EQ(crate->getElementPosition(), Vector3(500, 500, 1600));
    // The centre is given in the element's own space, 10 units above its origin, and not as a
    // place in the world.
    EXPECT_EQ(crate->getBoundsCentre(), Vector3(0, 0, 10));
    EXPECT_EQ(crate->getAnimController(), nullptr);
    // Only its address is compared. The entry's pointer is cleared again afterwards, because the
    // variable is local to the test.
    int controller = 0;
    entry->controller = &controller;
    EXPECT_EQ(crate->getFastAreaExtra(), &controller);
    entry->controller = nullptr;
    // The fixture's map is not in a map table: no element through it.
    EXPECT_EQ(crate->getElementInMap(FirstMap), nullptr);
    EXPECT_EQ(crate->findElementInMap(FirstMap), nullptr);

    // An item not shown has no element and makes none.
    Item* loose = store().createItem(Crate, 7, 900, 900, 1600, 0);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getElement(), nullptr);
    EXPECT_EQ(loose->getFastAreaExtra(), nullptr);
    EXPECT_EQ(loose->getElementPosition(), Vector3());
    EXPECT_EQ(loose->getBoundsCentre(), Vector3());

    static std::vector<std::pair<Item*, Item*>> nullEvents;
    nullEvents.clear();
    // Without a dispatcher the event goes nowhere and the answer is 0; with one installed its
    // answer is passed through.
    EXPECT_EQ(crate->dispatchNullEvent(loose), 0);
    ItemServices::get().dispatchEvent = [](Item* item, int event, Item* other, int) {
        if (event == 0)
            nullEvents.emplace_back(item, other);
        return 6;
    };
    EXPECT_EQ(crate->dispatchNullEvent(loose), 6);
    ItemServices::get().dispatchEvent = nullptr;
    EXPECT_EQ(nullEvents, (std::vector<std::pair<Item*, Item*>>{{crate, loose}}));
}

TEST_F(ItemMotionTest, SweepsAndSlidesStopAtWhatIsInTheWay)
{
    // Boxes 20 units wide, 10 above the ground: a wall east of the mover.
    ItemHandle mover(box(Heavy, 500, 500, 1610));
    ItemHandle wall(box(Rock, 600, 500, 1610));
    Vector3 target(560, 500, 1610);
    Quaternion pose;
    float fraction = 1.0f;
    // At x = 560 the mover reaches to 570 and the wall begins at 590, so the way is free. The next
    // target lies behind the wall: the sweep fails and writes the starting point back into the
    // target.
    EXPECT_TRUE(mover.sweepTo(target, pose, fraction, false, 0.01f, false));
    target = Vector3(700, 500, 1610);
    EXPECT_FALSE(mover.sweepTo(target, pose, fraction, false, 0.01f, false));
    EXPECT_EQ(target, Vector3(500, 500, 1610));

    // A slide in one frame reaches a free target; one into the wall stops short of it.
    EXPECT_TRUE(mover.slideTo(WorldPoint(540, 500, 1610), -1.0f));
    EXPECT_EQ(mover.get()->getWorldPosition(), WorldPoint(540, 500, 1610));
    WorldPoint stop;
    EXPECT_FALSE(mover.slideToWithOrientation(WorldPoint(700, 520, 1630), Quaternion(), -1.0f, &stop));
    // The wall's near side is at 590 and the mover is 10 units wide on that side, so 580 is the
    // furthest x it can reach.
    EXPECT_LE(mover.get()->getWorldX(), 580);
    EXPECT_LT(stop.x, 590) << stop.x;

    // Without a moving support below nothing is ridden and the reference is cleared.
    mover.setProperty(79, 1234);
    EXPECT_FALSE(mover.attachToSupportBelow());
    EXPECT_EQ(mover.getProperty(79), 0);
    EXPECT_NEAR(mover.get()->headingTo(*wall.get()), 0.0f, 1e-6f);
    // A non-solid item may be placed anywhere.
    mover.get()->setFlags(mover.get()->flags() & ~Item::flagSolid);
    // This is the wall's own position, which would be refused to a solid item.
    EXPECT_TRUE(mover.get()->canBePlacedAt(WorldPoint(600, 500, 1610), nullptr));
}

} // namespace
} // namespace collisiontest

namespace collisiontest {
namespace {

TEST_F(ItemMotionTest, FitTestsAndPlacementsWorkAgainstTheBodies)
{
    ItemHandle mover(box(Heavy, 500, 500, 1610));
    ItemHandle wall(box(Rock, 600, 500, 1610));
    // A new body is inactive until it has been positioned for the first time; the fit test does
    // that as a side effect.
    EXPECT_FALSE(objectOf(mover.get())->flags & CollisionObject::FlagActive);
    EXPECT_TRUE(mover.get()->fitsAt(WorldPoint(560, 500, 1610)));
    EXPECT_TRUE(objectOf(mover.get())->flags & CollisionObject::FlagActive);
    // At 595 the mover would reach from 585 to 605 and overlap the wall, which begins at 590. The
    // test uses the real body, so the next line checks that the element is back at its start.
    EXPECT_FALSE(mover.get()->fitsAt(WorldPoint(595, 500, 1610)));
    EXPECT_EQ(mover.get()->getElementPosition(), Vector3(500, 500, 1610));
    // Beyond the loaded cells nothing fits.
    EXPECT_FALSE(mover.get()->fitsAt(WorldPoint(3000, 500, 1610)));

    // A refused placement leaves the item where it was, and what the test touched hears of it.
    contactEvents.clear();
    EXPECT_FALSE(mover.moveTo(WorldPoint(595, 500, 1610), true));
    EXPECT_EQ(mover.get()->getWorldPosition(), WorldPoint(500, 500, 1610));
    EXPECT_NE(std::find(contactEvents.begin(), contactEvents.end(), ContactEvent{wall.get(), mover.get(), 0, 1}),
              contactEvents.end());
    EXPECT_TRUE(mover.moveTo(WorldPoint(560, 500, 1610), true));
    EXPECT_EQ(mover.get()->getWorldPosition(), WorldPoint(560, 500, 1610));

    // Without the test it goes anywhere; a body never positioned is made ready first.
    ItemHandle crate(box(Crate, 800, 800, 1610));
    EXPECT_FALSE(objectOf(crate.get())->flags & CollisionObject::FlagActive);
    // With false as the second argument no fit test is made, so making the body ready has to
    // happen in the move itself.
    EXPECT_TRUE(crate.moveTo(WorldPoint(600, 520, 1610), false));
    EXPECT_EQ(crate.get()->getWorldPosition(), WorldPoint(600, 520, 1610));
    EXPECT_TRUE(objectOf(crate.get())->flags & CollisionObject::FlagActive);
}

TEST_F(ItemMotionTest, AnItemSweepFindsTheFurthestFittingPose)
{
    ItemHandle mover(box(Heavy, 570, 500, 1610));
    ItemHandle wall(box(Rock, 600, 500, 1610));
    Vector3 reached(-1, -1, -1);
    // Blocked on a way longer than its radius: back at the start.
    EXPECT_FALSE(mover.get()->sweepTo(Vector3(700, 500, 1610), reached));
    EXPECT_EQ(reached, Vector3(570, 500, 1610));
    EXPECT_TRUE(mover.get()->sweepTo(Vector3(530, 500, 1610), reached));

    // A near target that does not fit: halving the way stops short of the wall, turned part way.
    const Quaternion turned = Quaternion::fromAxisLetter('z', 0.2f);
    Quaternion pose;
    // This way is 15 units, shorter than the radius, so it is halved: the first point tried is
    // 577.5, where the mover still fits before the wall. It cannot get past 580, and the rotation
    // advances along with the position, so it ends between 0 and 0.2.
    EXPECT_FALSE(mover.get()->sweepToPose(Vector3(585, 500, 1610), turned, reached, &pose));
    EXPECT_GT(reached.x, 570.0f);
    EXPECT_LT(reached.x, 580.0f);
    EXPECT_NEAR(pose.length(), 1.0f, 1e-5f);
    EXPECT_GT(pose.getRotationZ(), 0.0f);
    EXPECT_LT(pose.getRotationZ(), 0.2f);
    // The sweep only reports what it found; the item has not moved.
    EXPECT_EQ(mover.get()->getElementPosition(), Vector3(570, 500, 1610));
}

TEST_F(ItemMotionTest, MotionRecordsAreSharedAndBodiesRebuilt)
{
    ItemHandle a(box(Crate, 500, 500, 1610));
    ItemHandle b(box(Crate, 700, 500, 1610));
    EXPECT_FALSE(a.get()->hasMotionRecordItem());
    // Refused while b has no motion record to copy from. Once b has been launched, the same call
    // gives a one of its own with b's water level.
    EXPECT_FALSE(a.copyRegionFrom(b));
    ASSERT_TRUE(physics->launch(b.get(), Vector3(), Vector3()));
    objectOf(b.get())->body->waterLevel = 321;
    EXPECT_TRUE(a.copyRegionFrom(b));
    ASSERT_NE(objectOf(a.get())->body, nullptr);
    EXPECT_EQ(objectOf(a.get())->body->waterLevel, 321);
    EXPECT_EQ(objectOf(a.get())->body->velocity, Vector3());
    EXPECT_TRUE(a.get()->hasMotionRecordItem());

    CollisionObject* kept = objectOf(a.get());
    a.rebuildPhysicsBody(true);
    EXPECT_EQ(objectOf(a.get()), kept);
    // Made again: the old body's announced touch is told as it goes.
    kept->addContact(b.get(), ContactRecord::FlagAnnounced, 4);
    contactLog.clear();
    CollisionWorld::setContactEventHandler(logContact);
    a.rebuildPhysicsBody(false);
    CollisionWorld::setContactEventHandler(nullptr);
    CollisionObject* rebuilt = objectOf(a.get());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(store().getFastAreaEntry(a.get())->body, rebuilt);
    EXPECT_EQ(rebuilt->contacts, nullptr);
    EXPECT_EQ(contactLog.size(), 2u);
}

} // namespace
} // namespace collisiontest
