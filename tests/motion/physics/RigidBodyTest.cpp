#include "tests/motion/physics/PhysicsWorldFixture.h"
#include "tests/support/TestPaths.h"
#include "world/ItemHandleTable.h"

#include <iterator>
#include <tuple>
#include <vector>

namespace collisiontest {
namespace {

TEST(RigidBodyMathTest, BoxInertiaFromAMeshAndPointsInsideAConvexSet)
{
    // A 2 x 4 x 6 box of mass 12: inertia diag(52, 40, 20).
    auto mesh = makeBoxMesh(Vector3(0, 0, 0), Vector3(2, 4, 6));
    Matrix34 inverse;
    boxInverseInertia(inverse, *mesh, 12.0f);
    EXPECT_NEAR(inverse.m[0][0], 1.0f / 52.0f, 1e-6f);
    EXPECT_NEAR(inverse.m[1][1], 1.0f / 40.0f, 1e-6f);
    EXPECT_NEAR(inverse.m[2][2], 1.0f / 20.0f, 1e-6f);

    // The unit cube as six outward planes.
    const std::vector<Plane> cube = {Plane(Vector3(1, 0, 0), -1), Plane(Vector3(-1, 0, 0), 0),
                                     Plane(Vector3(0, 1, 0), -1), Plane(Vector3(0, -1, 0), 0),
                                     Plane(Vector3(0, 0, 1), -1), Plane(Vector3(0, 0, -1), 0)};
    EXPECT_TRUE(behindAllPlanes(Vector3(0.5f, 0.5f, 0.5f), cube));
    EXPECT_TRUE(behindAllPlanes(Vector3(1, 1, 1), cube));
    EXPECT_FALSE(behindAllPlanes(Vector3(0.5f, 0.5f, 1.5f), cube));
    EXPECT_TRUE(behindAllPlanes(Vector3(9, 9, 9), {}));
}

TEST_F(PhysicsWorldTest, ADroppedBoxFallsOntoTheTerrainAndRests)
{
    ItemHandle handle(box(Heavy, 500, 500, 1800));
    ASSERT_NE(handle.get(), nullptr);
    ASSERT_NE(store().getFastAreaEntry(handle.get())->body, nullptr);
    ASSERT_TRUE(physics->launch(handle.get(), Vector3(), Vector3()));
    EXPECT_EQ(physics->bodyCount(), 1u);
    const int frames = runUntilRest();
    EXPECT_EQ(physics->bodyCount(), 0u);
    // About 0.45 s of fall, then a short while on the ground.
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 200);
    ASSERT_NE(handle.get(), nullptr);
    EXPECT_NEAR(handle.get()->z(), 1600, 2);
}

// A box dropped 200 units lands and rests within four seconds whatever the frame length: short
// frames, each moving it less than a unit or two, are not taken for a body that is stuck, and
// frames too short to sweep add up.
TEST_F(PhysicsWorldTest, ADroppedBoxLandsAtAnyFrameLength)
{
    for (const int frame : {1, 2, 4, 10, 16, 33, 66, 250}) {
        ItemHandle handle(box(Heavy, 500, 500, 1800));
        ASSERT_NE(handle.get(), nullptr) << frame;
        ASSERT_TRUE(physics->launch(handle.get(), Vector3(), Vector3())) << frame;
        for (int t = 0; t < 4000 && physics->bodyCount(); t += frame)
            physics->step(static_cast<float>(frame) / 1000.0f);
        EXPECT_EQ(physics->bodyCount(), 0u) << frame << " ms frames";
        ASSERT_NE(handle.get(), nullptr) << frame;
        EXPECT_NEAR(handle.get()->z(), 1600, 2) << frame << " ms frames";
        handle.destroy();
    }
}

// The start map of the sample world, its terrain as the world builder writes it.
class SampleTerrainPhysicsTest : public PhysicsWorldTest {
protected:
    static constexpr float DropX = 6500.0f;
    static constexpr float DropY = 10450.0f;

    void SetUp() override { setUpSampleStartMap(SAMPLE_WORLD_SOURCE, DropX, DropY); }
};

TEST_F(SampleTerrainPhysicsTest, ADroppedBoxComesToRestOnTheSampleTerrain)
{
    const GameMap& map = *maps[FirstMap];
    const int x = static_cast<int>(DropX);
    const int y = static_cast<int>(DropY);
    // The 20-unit box rests on the highest ground under its footprint.
    int low = map.getHeight(x, y);
    int high = low;
    for (int dx : {-10, 10})
        for (int dy : {-10, 10}) {
            low = std::min(low, map.getHeight(x + dx, y + dy));
            high = std::max(high, map.getHeight(x + dx, y + dy));
        }
    ASSERT_GT(low, static_cast<int>(map.getWaterHeight(DropX, DropY)) + 50);
    ItemHandle handle(box(Heavy, x, y, high + 300));
    ASSERT_NE(handle.get(), nullptr);
    ASSERT_TRUE(physics->launch(handle.get(), Vector3(), Vector3()));
    const int frames = runUntilRest();
    EXPECT_EQ(physics->bodyCount(), 0u);
    ASSERT_NE(handle.get(), nullptr);
    EXPECT_GT(frames, 10); // it fell for a while first
    EXPECT_GE(handle.get()->z(), low - 2);
    EXPECT_LE(handle.get()->z(), high + 2);
}

TEST_F(PhysicsWorldTest, ABodyWeighsItsItemWithEverythingInside)
{
    ItemHandle crate(box(Crate, 500, 500, 1800));
    Item* inner = store().createItem(Heavy, 7, 520, 500, 1800, Item::flagSolid);
    inner = inner ? store().placeItem(520, 500, 1800, nullptr) : nullptr;
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(crate.get()->addContent(inner), nullptr);
    ASSERT_TRUE(physics->launch(crate.get(), Vector3(), Vector3()));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_NEAR(physics->body(0)->mass, 110.0f, 1e-3f);
    EXPECT_NEAR(physics->body(0)->inverseMass, 1.0f / 110.0f, 1e-6f);
}

TEST_F(PhysicsWorldTest, DebugActionsPushAlongTheViewAndScatterOnlyNearbyItems)
{
    ItemHandle pushed(box(Heavy, 500, 500, 1800));
    ASSERT_TRUE(physics->pushAlongView(pushed.get(), Vector3(0, 3, 4)));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_NEAR(physics->body(0)->velocity.y, 30.0f, 1e-4f);
    EXPECT_NEAR(physics->body(0)->velocity.z, 40.0f, 1e-4f);
    EXPECT_FALSE(physics->pushAlongView(pushed.get(), Vector3()));
    physics->clearBodies();

    // Through the pick under the pointer and the camera's view (forward along +y before any move).
    ViewState pointer;
    WorldView camera;
    EXPECT_FALSE(physics->pushAlongView(pointer, camera));
    pointer.setPicks(Vector3(), nullptr, pushed.get(), 0, 0, 0, 0);
    ASSERT_TRUE(physics->pushAlongView(pointer, camera));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_NEAR(physics->body(0)->velocity.y, 50.0f, 1e-4f);
    physics->clearBodies();

    ItemHandle near(box(Heavy, 600, 500, 1800));
    ItemHandle far(box(Heavy, 900, 500, 1800));
    physics->scatterAround(pointer);
    EXPECT_EQ(physics->bodyCount(), 2u);
    for (std::size_t i = 0; i < physics->bodyCount(); ++i) {
        EXPECT_NE(physics->body(i)->getItem(), far.get());
        EXPECT_FLOAT_EQ(physics->body(i)->velocity.z, 300.0f);
        EXPECT_GE(physics->body(i)->velocity.x, -200.0f);
        EXPECT_LE(physics->body(i)->velocity.x, 199.0f);
    }
}

// At any frame length: the water's drag is taken by time, not once a frame.
TEST_F(PhysicsWorldTest, ALaunchedCrateFloatsInTheWaterAndComesToRest)
{
    for (const int frame : {2, 10, 16, 33, 50, 66}) {
        ItemHandle crate(box(Crate, 1500, 1000, 900));
        ASSERT_NE(crate.get(), nullptr) << frame;
        ASSERT_TRUE(physics->launch(crate.get(), Vector3(60, 0, 200), Vector3())) << frame;
        float highest = 0.0f;
        for (int t = 0; physics->bodyCount() && t < 30000; t += frame) {
            physics->step(static_cast<float>(frame) / 1000.0f);
            highest = std::max(highest, static_cast<float>(crate.get()->z()));
        }
        EXPECT_EQ(physics->bodyCount(), 0u) << frame << " ms frames";
        // It rose to the surface and settles there, held up by the water.
        EXPECT_GT(highest, 1100.0f) << frame << " ms frames";
        EXPECT_GT(crate.get()->z(), 1100) << frame << " ms frames";
        EXPECT_LT(crate.get()->z(), 1250) << frame << " ms frames";
        crate.destroy();
    }
}

TEST_F(PhysicsWorldTest, AnItemFloatsAtTheTopOfAWaterBodysBounds)
{
    Item* pool = box(Crate, 1500, 1000, 200, true, 40.0f);
    Item* crate = box(Crate, 1600, 1000, 200);
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(crate, nullptr);
    const auto* surface = static_cast<const CollisionObject*>(store().getFastAreaEntry(pool)->element->collisionBody);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(physics->floatAtSurface(crate, pool));
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_EQ(physics->body(0)->getItem(), crate);
    EXPECT_EQ(physics->body(0)->waterLevel, surface->zMax);
    EXPECT_FLOAT_EQ(physics->body(0)->velocity.length(), 0.0f) << "made at rest";
    EXPECT_FALSE(physics->floatAtSurface(crate, nullptr));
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
    table.waveTable[56][28] = -2.0f;
    const float amplitude = map.getWaveHeight(1500, 1000);
    ASSERT_GT(amplitude, 0.0f);
    ItemPhysicsBody body(item, static_cast<CollisionObject*>(entry->body), physics->map());
    EXPECT_EQ(body.waterLevel, static_cast<std::int32_t>(map.getWaterHeight(1500, 1000) - 2.0f * amplitude));
    map.waveXPhase = 0.0f;
}

TEST_F(PhysicsWorldTest, ABodyPushedBelowZeroEndsWithItsFallReversed)
{
    Item* item = box(Heavy, 500, 500, 1700);
    FastAreaEntry* entry = store().getFastAreaEntry(item);
    ItemPhysicsBody body(item, static_cast<CollisionObject*>(entry->body), physics->map());
    body.velocity = Vector3(0, 0, -20000);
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
    loose->setFlags(loose->flags() & ~Item::flagSolid);
    EXPECT_FALSE(physics->launch(loose, Vector3(0, 0, 10), Vector3()));
    loose->setFlags(loose->flags() | Item::flagSolid);
    EXPECT_EQ(physics->bodyCount(), 0u);
    EXPECT_TRUE(physics->launch(loose, Vector3(10, 0, 0), Vector3()));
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
    EXPECT_NEAR(hi.x - lo.x, 42.0f, 1.0f);
    EXPECT_TRUE(kept->hasContact(b));
    EXPECT_TRUE(contactLog.empty());

    // Rebuilt: the old body's announced touch ends with its events, a new body stands in its place.
    entry->rebuildBody(store(), false);
    CollisionWorld::setContactEventHandler(nullptr);
    EXPECT_EQ(contactLog.size(), 2u);
    ASSERT_NE(entry->body, nullptr);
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
    EXPECT_NE(entryC->getPhysicsBody(c, true), nullptr);

    // Outside the grid, or without an Element, there is none, and the trace says why.
    Item* d = box(Heavy, 800, 500, 1600, false);
    FastAreaEntry* entryD = store().getFastAreaEntry(d);
    traces.clear();
    entryD->element->setPosition(-100.0f, 500.0f, 1600.0f);
    EXPECT_EQ(entryD->getPhysicsBody(d, false), nullptr);
    EXPECT_TRUE(traces.empty());
    EXPECT_EQ(entryD->getPhysicsBody(d, true), nullptr);
    delete entryD->element;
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
    physics->body(0)->blockedTime = 0.5f;

    // The handle table keeps the rows between a save and its load.
    const ItemHandle keepA(a);
    const ItemHandle keepB(b);
    std::vector<std::uint8_t> saved;
    physics->prepareSave();
    physics->save(saved);
    const Vector3 centre = physics->body(0)->centre;

    object->removeContact(object->contacts);
    static GameMap* mapSeven = nullptr;
    mapSeven = maps[FirstMap].get();
    std::size_t offset = 0;
    // A load starts from an empty physics state; the shown items get their bodies again.
    physics->clear();
    for (Item* shown : {a, b}) {
        FastAreaEntry* entry = store().getFastAreaEntry(shown);
        PhysicsBodySink::attachItemBody(shown, entry->element);
        entry->body = entry->element->collisionBody;
    }
    object = static_cast<CollisionObject*>(store().getFastAreaEntry(b)->body);
    ASSERT_TRUE(physics->load(saved, offset, [](int) { return mapSeven; }));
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
    future[0] = GlobalPhysics::saveVersion + 1;
    std::size_t at = 0;
    EXPECT_FALSE(physics->load(future, at, nullptr));
    // A body whose orientation (after version, map, marker, row and centre) is not a number.
    std::vector<std::uint8_t> turned = saved;
    const std::uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    std::copy(nan, nan + 4, turned.begin() + 28);
    EXPECT_FALSE(physics->load(turned, at, nullptr));
    EXPECT_EQ(physics->bodyCount(), 1u);
}

// Items that touch one another in a stack: the load makes their collision objects in another
// order and adds each loaded touch in front of the list, yet the record saved after the load is
// the one saved before it, and each item's touches come back in the order they were made.
TEST_F(PhysicsWorldTest, TouchesComeBackInTheirOrderWhateverOrderTheLoadMakesTheItemsIn)
{
    Item* items[] = {box(Heavy, 500, 500, 1600), box(Heavy, 530, 500, 1600), box(Heavy, 560, 500, 1600)};
    const ItemHandle keep[] = {ItemHandle(items[0]), ItemHandle(items[1]), ItemHandle(items[2])};
    const auto objectOfBox = [&](Item* item) {
        return static_cast<CollisionObject*>(store().getFastAreaEntry(item)->body);
    };
    for (Item* item : items)
        for (Item* other : items)
            if (other != item)
                objectOfBox(item)->addContact(other, ContactRecord::FlagAnnounced, 3);
    const auto touchesOf = [&](Item* item) {
        std::vector<Item*> touched;
        for (ContactRecord* r = objectOfBox(item)->contacts; r; r = r->next)
            touched.push_back(r->item.get());
        return touched;
    };
    std::vector<std::vector<Item*>> before;
    for (Item* item : items)
        before.push_back(touchesOf(item));
    std::vector<std::uint8_t> saved;
    physics->prepareSave();
    physics->save(saved);

    static GameMap* map = nullptr;
    map = maps[FirstMap].get();
    physics->clear();
    for (Item* shown : {items[2], items[0], items[1]}) {
        FastAreaEntry* entry = store().getFastAreaEntry(shown);
        PhysicsBodySink::attachItemBody(shown, entry->element);
        entry->body = entry->element->collisionBody;
    }
    std::size_t offset = 0;
    ASSERT_TRUE(physics->load(saved, offset, [](int) { return map; }));
    for (std::size_t i = 0; i < std::size(items); ++i)
        EXPECT_EQ(touchesOf(items[i]), before[i]) << i;
    std::vector<std::uint8_t> again;
    physics->prepareSave();
    physics->save(again);
    EXPECT_EQ(again, saved);
}

// An item whose every touch is with an item since gone has no touch record to save: the save
// takes no handle on it, as a load, which makes no touches for it, holds none either.
TEST_F(PhysicsWorldTest, AnItemTouchingOnlyItemsSinceGoneIsHeldByNoSaveHandle)
{
    Item* touching = box(Heavy, 500, 500, 1600);
    Item* gone = box(Heavy, 530, 500, 1600);
    const ItemHandle keep(touching);
    static_cast<CollisionObject*>(store().getFastAreaEntry(touching)->body)
        ->addContact(gone, ContactRecord::FlagAnnounced, 3);
    ItemHandle(gone).destroy();
    const std::int32_t held = ItemHandleTable::getRow(keep.getIndex())->refCount;
    physics->prepareSave();
    EXPECT_EQ(ItemHandleTable::getRow(keep.getIndex())->refCount, held);
    std::vector<std::uint8_t> saved;
    physics->save(saved);
    EXPECT_EQ(ItemHandleTable::getRow(keep.getIndex())->refCount, held);
}

// A fall saved and loaded after every frame goes through the air as one never saved: the time
// carried over from a frame too short to sweep and the pace of the nearly-still rule are in the
// record.
TEST_F(PhysicsWorldTest, AFallSavedEveryFrameGoesAsAFallNeverSaved)
{
    static GameMap* map = nullptr;
    map = maps[FirstMap].get();
    for (const int frame : {1, 4, 10, 33}) {
        std::vector<int> heights[2];
        for (const bool saving : {false, true}) {
            Item* dropped = box(Heavy, 500, 500, 1800);
            ASSERT_NE(dropped, nullptr);
            const ItemHandle keep(dropped);
            ASSERT_TRUE(physics->launch(dropped, Vector3(), Vector3()));
            for (int t = 0; t < 4000 && physics->bodyCount(); t += frame) {
                if (saving) {
                    std::vector<std::uint8_t> saved;
                    physics->prepareSave();
                    physics->save(saved);
                    physics->clear();
                    FastAreaEntry* entry = store().getFastAreaEntry(dropped);
                    PhysicsBodySink::attachItemBody(dropped, entry->element);
                    entry->body = entry->element->collisionBody;
                    std::size_t offset = 0;
                    ASSERT_TRUE(physics->load(saved, offset, [](int) { return map; })) << frame;
                }
                physics->step(static_cast<float>(frame) / 1000.0f);
                // Until it meets the ground, 1600.
                if (dropped->z() > 1605)
                    heights[saving ? 1 : 0].push_back(dropped->z());
            }
            EXPECT_EQ(physics->bodyCount(), 0u) << frame << (saving ? " ms frames, saved" : " ms frames");
            ItemHandle(dropped).destroy();
        }
        EXPECT_EQ(heights[1], heights[0]) << frame << " ms frames";
        EXPECT_GT(heights[0].size(), 300u / static_cast<std::size_t>(frame)) << frame << " ms frames";
    }
}

// Contact events sent to usecode: (first, second, kind).
std::vector<std::tuple<Item*, Item*, int>> sentContacts;

void recordSentContact(Item* first, Item* second, int, int kind) { sentContacts.emplace_back(first, second, kind); }

// A save made while a touch was recorded but not yet announced (a character teleported onto a deck
// that then stays still): the load keeps it unannounced although the loading pass marks every touch
// it finds announced, and the first step after the load sends its events once. A touch announced
// before the save sends nothing again.
TEST_F(PhysicsWorldTest, ATouchNotYetAnnouncedAtTheSaveIsAnnouncedAfterTheLoad)
{
    Item* deck = box(Heavy, 500, 500, 1600);
    Item* rider = box(Heavy, 530, 500, 1600);
    Item* crate = box(Heavy, 470, 500, 1600);
    ASSERT_TRUE(deck && rider && crate);
    const ItemHandle keep[] = {ItemHandle(deck), ItemHandle(rider), ItemHandle(crate)};
    auto* riderBody = static_cast<CollisionObject*>(store().getFastAreaEntry(rider)->body);
    auto* crateBody = static_cast<CollisionObject*>(store().getFastAreaEntry(crate)->body);
    riderBody->addContact(deck, 0, 0)->flags = ContactRecord::FlagTouching;
    crateBody->addContact(deck, 0, 0)->flags = ContactRecord::FlagTouching | ContactRecord::FlagAnnounced;
    std::vector<std::uint8_t> saved;
    physics->prepareSave();
    physics->save(saved);

    // The loading pass has found both touches again and marked them announced, without events.
    riderBody->findContact(deck)->flags |= ContactRecord::FlagAnnounced;
    static GameMap* map = nullptr;
    map = maps[FirstMap].get();
    sentContacts.clear();
    UsecodeEventSink::setContactHandler(recordSentContact);
    loadingSavedGame = true;
    std::size_t offset = 0;
    ASSERT_TRUE(physics->load(saved, offset, [](int) { return map; }));
    physics->step(0.01f);
    EXPECT_TRUE(sentContacts.empty()) << "nothing is sent while the game is read";
    loadingSavedGame = false;
    physics->step(0.01f);
    physics->step(0.01f);
    UsecodeEventSink::setContactHandler(nullptr);
    using Sent = std::tuple<Item*, Item*, int>;
    EXPECT_EQ(sentContacts, (std::vector<Sent>{{rider, deck, 1}, {deck, rider, 1}}));
    ASSERT_NE(riderBody->findContact(deck), nullptr);
    EXPECT_TRUE(riderBody->findContact(deck)->flags & ContactRecord::FlagAnnounced);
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
    keep.get()->setFlags(keep.get()->flags() | Item::flagShown);
    std::size_t offset = 0;
    ASSERT_TRUE(physics->load(saved, offset, nullptr));
    EXPECT_NE(store().getFastAreaEntry(keep.get()), nullptr);
    EXPECT_TRUE(keep.get()->flags() & Item::flagShown);
}

TEST_F(PhysicsWorldTest, AVersionZeroRecordLoadsAndOnlyAnotherMapEmptiesTheWorld)
{
    const auto record = [](std::int32_t version, std::int32_t map) {
        std::vector<std::uint8_t> out(12, 0);
        detail::storeU32(out.data(), static_cast<std::uint32_t>(version));
        detail::storeU32(out.data() + 4, static_cast<std::uint32_t>(map));
        return out;
    };
    physics->addBox(nullptr, Vector3(0, 0, 0), Vector3(10, 10, 10));
    Item* crate = box(Heavy, 500, 500, 1700);
    ASSERT_NE(store().getFastAreaEntry(crate)->body, nullptr);
    std::size_t offset = 0;
    ASSERT_TRUE(physics->load(record(0, maps[FirstMap]->number), offset, nullptr));
    EXPECT_EQ(offset, 12u);
    EXPECT_FALSE(physics->collisionWorld().empty());
    offset = 0;
    ASSERT_TRUE(physics->load(record(0, maps[FirstMap]->number + 1), offset, nullptr));
    EXPECT_TRUE(physics->collisionWorld().empty());
    EXPECT_EQ(physics->map(), nullptr);
    // The shown item's entry lets go of the object with it, so that nothing rebuilds a freed one.
    EXPECT_EQ(store().getFastAreaEntry(crate)->body, nullptr);
}

TEST_F(PhysicsWorldTest, AssignRegionStoresTheTerrainHeightOnceWhenAsked)
{
    Item* a = box(Heavy, 1500, 500, 900);
    auto* object = static_cast<CollisionObject*>(store().getFastAreaEntry(a)->body);
    object->updatePosition();
    physics->assignRegion(object);
    EXPECT_EQ(physics->bodyCount(), 0u);
    object->flags |= CollisionObject::FlagTerrainHeightWanted;
    physics->assignRegion(object);
    ASSERT_EQ(physics->bodyCount(), 1u);
    EXPECT_EQ(physics->body(0)->waterLevel, 400);
    EXPECT_TRUE(object->flags & CollisionObject::FlagTerrainHeightStored);
    physics->body(0)->waterLevel = 7;
    physics->assignRegion(object);
    EXPECT_EQ(physics->body(0)->waterLevel, 7);
}

} // namespace
} // namespace collisiontest
