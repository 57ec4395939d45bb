#include "world/fastarea/FastArea.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"
#include "core/Event.h"
#include "core/MeshSource.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "tests/support/TempDir.h"
#include "tests/world/FastAreaWorld.h"
#include "tests/world/UsecodeEventLog.h"
#include "tests/support/TerrainWriter.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/UsecodeEventSink.h"
#include "world/fastarea/TerrainCell.h"

namespace fastarealoadtest {

using testsupport::TerrainWriter;

constexpr std::uint16_t PlainC = 1303;
constexpr int Appearance = 7;
constexpr int MissingAppearance = 9; // no element record and a damaged mesh
constexpr int OtherAppearance = 8;

class FakeSource : public MeshSource {
public:
    std::int32_t entrySize(int) override { return 64; }
    std::int32_t loadSize(int) override { return 64; }
    bool readMesh(int meshId, void*, std::int32_t) override { return meshId != MissingAppearance; }
};

// The element builder of loader B: blocks while the gate is closed, for every appearance or only
// for gatedAppearance when that is set.
std::atomic<bool> gateClosed{false};
std::atomic<int> gatedAppearance{-1};
std::atomic<int> builds{0};
std::atomic<bool> gateEntered{false};
Event gateOpen;

// True once a build waits at the closed gate; false after a minute (a hang guard).
bool waitForGate()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!gateEntered) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Opens the gate from another thread a little later, while the main thread blocks on the build.
std::thread openGateSoon()
{
    return std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gateOpen.set();
    });
}

Element* build(int appearanceId)
{
    if (gateClosed && (gatedAppearance < 0 || gatedAppearance == appearanceId)) {
        gateEntered = true;
        gateOpen.wait();
    }
    ++builds;
    return appearanceId == MissingAppearance ? nullptr : new Element;
}

class FastAreaLoadTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap, SecondMap}, SizeTiles);
        ASSERT_FALSE(HasFatalFailure());
        gateClosed = false;
        gatedAppearance = -1;
        gateEntered = false;
        gateOpen.reset();
        builds = 0;
        BackgroundLoader::setMeshSource(&source);
        BackgroundLoader::setElementBuilder(build);
        ASSERT_TRUE(BackgroundLoader::startMeshLoader(64 * 1024, 1000));
        ASSERT_TRUE(BackgroundLoader::startInstanceLoader(1));
        area = std::make_unique<FastArea>();
        // A view without orientation: the square of cells around the target is in view.
        view.setCameraMode(0);
    }

    void TearDown() override
    {
        events.hook = nullptr;
        gateOpen.set();
        area.reset();
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
        BackgroundLoader::setElementBuilder(nullptr);
        BackgroundLoader::setMeshSource(nullptr);
        tearDownWorld();
    }

    MapItemStore& store(int number = FirstMap) { return *maps[number]->itemStore(); }

    Item* place(std::uint16_t type, std::int32_t x, std::int32_t y, int appearance = Appearance)
    {
        Item* item = store().createItem(type, static_cast<std::uint16_t>(appearance), x, y, 0, 0);
        return item ? store().placeItem(x, y, 0, nullptr) : nullptr;
    }

    // One frame: the loaders get their budget (loader B none while builds are held), then the
    // fast area its update.
    void lookAt(float x, float y, bool force = false)
    {
        BackgroundLoader::serviceMeshLoader(1000);
        if (!holdBuilds)
            BackgroundLoader::serviceInstanceLoader();
        view.setCameraTarget(x, y, 0.0f);
        area->update(&view, maps[FirstMap].get(), force, true);
    }

    // Binds at (8704, 8704), then moves to cell (12, 8), whose first element build blocks at the
    // closed gate.
    void startHeldLoad()
    {
        lookAt(8704, 8704, true);
        gateClosed = true;
        lookAt(12800, 8704);
        ASSERT_TRUE(waitForGate());
        ASSERT_TRUE(area->cellFlags(12, 8) & FastAreaCell::flagLoadPending);
    }

    // Frames at the same place until the condition holds; false after a minute (a hang guard).
    template <typename Condition> bool stepUntil(Condition done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            lookAt(view.target().x, view.target().y);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    int loadedCells() const
    {
        int n = 0;
        for (int row = 0; row < area->height(); ++row)
            for (int column = 0; column < area->width(); ++column)
                n += (area->cellFlags(column, row) & FastAreaCell::flagLoaded) ? 1 : 0;
        return n;
    }

    int count(int type, int event, int value) const { return events.count(type, event, value); }

    bool holdBuilds = false;
    FakeSource source;
    WorldView view;
    std::unique_ptr<FastArea> area;
    UsecodeEventLog events;
};

TEST_F(FastAreaLoadTest, ItemsEnterOnceWhenTheirCellLoadFinishes)
{
    place(PlainA, 8704, 8704);
    Item* far = place(PlainB, 12800, 8704);
    ASSERT_NE(far, nullptr);
    const std::int32_t farLink = store().linkOf(far);
    // Binding loads at once; loader B never gets a budget until the builds are released.
    holdBuilds = true;
    lookAt(8704, 8704, true);
    EXPECT_EQ(count(PlainA, 5, 1), 1);
    EXPECT_EQ(area->requestCount(), 0u);

    lookAt(12800, 8704);
    const std::uint32_t pending = FastAreaCell::flagLoadPending | FastAreaCell::flagShowWhenLoaded;
    EXPECT_EQ(area->cellFlags(12, 8), pending);
    // Other cells finish one per update; the cell whose build is held waits.
    for (int frame = 0; frame < 40; ++frame) {
        const int before = loadedCells();
        lookAt(12800, 8704);
        EXPECT_LE(loadedCells() - before, 1);
    }
    EXPECT_EQ(area->requestCount(), 1u);
    EXPECT_EQ(area->cellFlags(12, 8), pending);
    EXPECT_EQ(count(PlainB, 5, 1), 0);
    // A load whose builds are outstanding is never ready: nothing to finish.
    EXPECT_FALSE(area->finishNextReady());
    EXPECT_EQ(area->requestCount(), 1u);
    EXPECT_EQ(area->cellFlags(12, 8), pending);

    holdBuilds = false;
    ASSERT_TRUE(stepUntil([&] { return area->requestCount() == 0; }));
    EXPECT_EQ(area->cellFlags(12, 8) & 0x1fu, FastAreaCell::flagShown | FastAreaCell::flagLoaded);
    EXPECT_EQ(count(PlainB, 5, 1), 1);
    EXPECT_EQ(count(PlainB, 10, 1), 1);
    far = store().recordAtLink(farLink);
    FastAreaEntry* entry = store().getFastAreaEntry(far);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->element, nullptr);
    EXPECT_EQ(entry->element->item, far);
    lookAt(12800, 8704);
    EXPECT_EQ(count(PlainB, 5, 1), 1);
}

// The broadphase finds no pairs while a cell's items enter and hear of it; it does again after.
TEST_F(FastAreaLoadTest, PairDiscoveryIsOffWhileACellsItemsEnter)
{
    static bool discovering = true;
    static std::vector<bool> seen;
    discovering = true;
    seen.clear();
    PhysicsBodySink::Hooks hooks;
    hooks.setPairDiscovery = [](bool on) { discovering = on; };
    PhysicsBodySink::install(hooks);
    events.hook = [](Item*, int event, int value) {
        if (event == 5 && value == 1)
            seen.push_back(discovering);
    };
    place(PlainA, 8704, 8704);
    lookAt(8704, 8704, true);
    PhysicsBodySink::uninstall();
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_TRUE(discovering);
}

TEST_F(FastAreaLoadTest, KeepingTheCellOfAnItemFinishesItsPendingLoadNow)
{
    Item* far = place(PlainB, 12800, 8704);
    ASSERT_NE(far, nullptr);
    const std::int32_t farLink = store().linkOf(far);
    holdBuilds = true;
    lookAt(8704, 8704, true);
    lookAt(12800, 8704);
    ASSERT_TRUE(area->cellFlags(12, 8) & FastAreaCell::flagLoadPending);
    const std::size_t pending = area->requestCount();

    area->keepCellOf(store().recordAtLink(farLink));
    EXPECT_EQ(area->requestCount(), pending - 1);
    EXPECT_EQ(area->cellFlags(12, 8) & 0x1fu, FastAreaCell::flagShown | FastAreaCell::flagLoaded);
    EXPECT_NE(area->getTerrainCell(12, 8), nullptr);
    EXPECT_EQ(count(PlainB, 5, 1), 1);
    EXPECT_EQ(count(PlainB, 10, 1), 1);
    far = store().recordAtLink(farLink);
    const FastAreaEntry* entry = store().getFastAreaEntry(far);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->element, nullptr);

    // The loads left finish without entering the item again.
    holdBuilds = false;
    ASSERT_TRUE(stepUntil([&] { return area->requestCount() == 0; }));
    EXPECT_EQ(count(PlainB, 5, 1), 1);
    EXPECT_EQ(count(PlainB, 10, 1), 1);
}

TEST_F(FastAreaLoadTest, OrbitCameraLoadsTheCellsInViewAndOnlyTheTerrainBeyond)
{
    aimOrbitCamera(view);
    view.setMiddleClipDistance(4500.0f);
    place(PlainA, 8704, 5632); // cell (8, 5)
    place(PlainB, 8704, 4608); // cell (8, 4)
    holdBuilds = true;
    lookAt(8704, 8704, true);
    // Turned south: the eye stands over y = 10118, the middle distance reaches y = 5559 and the
    // far one y = 5052.
    view.setYaw(3.1415927f);
    lookAt(8704, 8704);
    const std::uint32_t pending = FastAreaCell::flagLoadPending | FastAreaCell::flagShowWhenLoaded;
    EXPECT_EQ(area->cellFlags(8, 5), pending);
    EXPECT_EQ(area->cellFlags(8, 4), 0u);
    EXPECT_NE(area->getTerrainCell(8, 4), nullptr);
    EXPECT_EQ(count(PlainA, 5, 1), 0);

    holdBuilds = false;
    ASSERT_TRUE(stepUntil([&] { return area->requestCount() == 0; }));
    EXPECT_EQ(area->cellFlags(8, 5), FastAreaCell::flagLoaded | FastAreaCell::flagShown);
    EXPECT_EQ(area->cellFlags(8, 4), 0u);
    EXPECT_EQ(count(PlainA, 5, 1), 1);
    EXPECT_EQ(count(PlainA, 10, 1), 1);
    EXPECT_EQ(count(PlainB, 5, 1), 0);
}

TEST_F(FastAreaLoadTest, LeavingOrChangingMapWithLoadsOutstandingCancelsThem)
{
    for (int i = 0; i < 6; ++i)
        place(PlainB, 12500 + 100 * i, 8704);
    place(PlainC, 4600, 8704);
    ASSERT_NO_FATAL_FAILURE(startHeldLoad());

    // Back out of range while the build is still running: the loads are dropped, nothing enters.
    std::thread opener = openGateSoon();
    lookAt(4600, 8704);
    opener.join();
    EXPECT_EQ(area->cellFlags(12, 8), 0u);
    EXPECT_EQ(count(PlainB, 5, 1), 0);
    ASSERT_TRUE(stepUntil([&] { return area->requestCount() == 0; }));
    EXPECT_EQ(count(PlainC, 5, 1), 1);

    // Again with the builds held, then a map change in the middle of it.
    gateClosed = false;
    holdBuilds = true;
    lookAt(12800, 8704);
    EXPECT_TRUE(area->cellFlags(12, 8) & FastAreaCell::flagLoadPending);
    EXPECT_GT(area->requestCount(), 0u);
    // Unbinding finishes the loads first, so their items enter and leave again in pairs.
    area->update(nullptr, nullptr, false, true);
    holdBuilds = false;
    EXPECT_EQ(area->requestCount(), 0u);
    EXPECT_EQ(count(PlainB, 5, 1), 6);
    EXPECT_EQ(count(PlainB, 5, 0), 6);
    area->update(&view, maps[SecondMap].get(), true, true);
    EXPECT_EQ(currentItemStore, &store(SecondMap));
    EXPECT_EQ(area->requestCount(), 0u);
}

TEST_F(FastAreaLoadTest, DestroyingOrMovingItemsOfALoadingCellWaitsForTheirBuilds)
{
    std::vector<std::int32_t> links;
    for (int i = 0; i < 4; ++i)
        links.push_back(store().linkOf(place(PlainB, 12500 + 100 * i, 8704)));
    Item* mover = place(PlainA, 12300, 8704);
    ASSERT_NE(mover, nullptr);
    const std::int32_t moverLink = store().linkOf(mover);
    ASSERT_NO_FATAL_FAILURE(startHeldLoad());

    // The first destruction releases an entry loader B is building into: it waits for the build.
    std::thread opener = openGateSoon();
    for (std::int32_t link : links)
        store().destroyItem(store().recordAtLink(link), false);
    opener.join();
    gateClosed = false;
    // A moved item leaves its entry behind; a new item reuses a released one.
    ASSERT_NE(store().unlinkItem(store().recordAtLink(moverLink)), nullptr);
    ASSERT_NE(store().placeItem(4600, 8704, 0, nullptr), nullptr);
    Item* fresh = place(PlainC, 12600, 8704);
    ASSERT_NE(fresh, nullptr);
    const std::int32_t freshLink = store().linkOf(fresh);
    ASSERT_TRUE(stepUntil([&] { return area->requestCount() == 0; }));
    EXPECT_EQ(area->cellFlags(12, 8) & 0x3u, 0x3u);
    EXPECT_EQ(count(PlainB, 5, 1), 0);
    EXPECT_EQ(count(PlainC, 5, 1), 1);
    EXPECT_EQ(count(PlainC, 10, 1), 1);
    EXPECT_NE(store().getFastAreaEntry(store().recordAtLink(freshLink)), nullptr);
}

TEST_F(FastAreaLoadTest, AnEnteringItemThatDestroysItemsOfACellStillLoadingWaitsForTheirBuild)
{
    place(PlainA, 11500, 8704); // cell (11, 8)
    std::vector<std::int32_t> doomed;
    for (int i = 0; i < 2; ++i)
        doomed.push_back(store().linkOf(place(PlainB, 12500 + 100 * i, 8704, OtherAppearance))); // cell (12, 8)
    // Both cells load with no budget for loader B. When the item of cell (11, 8) enters, loader B
    // gets a budget and starts the first build of cell (12, 8), which stops at the gate; then that
    // cell's items are destroyed.
    int buildsWhenDestroyed = -1;
    events.hook = [&](Item* item, int event, int value) {
        if (item->type() != PlainA || event != 5 || value != 1)
            return;
        BackgroundLoader::serviceInstanceLoader();
        ASSERT_TRUE(waitForGate());
        std::thread opener = openGateSoon();
        for (std::int32_t link : doomed)
            store().destroyItem(store().recordAtLink(link), false);
        buildsWhenDestroyed = builds;
        opener.join();
    };
    holdBuilds = true;
    lookAt(8704, 8704, true);
    gatedAppearance = OtherAppearance;
    gateClosed = true;
    lookAt(12800, 8704);
    ASSERT_TRUE(area->cellFlags(11, 8) & FastAreaCell::flagLoadPending);
    ASSERT_TRUE(area->cellFlags(12, 8) & FastAreaCell::flagLoadPending);
    // Unbinding finishes the loads in order; the destruction waits for the build in progress.
    area->update(nullptr, nullptr, false, true);
    EXPECT_EQ(buildsWhenDestroyed, 1);
    EXPECT_EQ(count(PlainA, 5, 1), 1);
    EXPECT_EQ(count(PlainB, 5, 1), 0);
    EXPECT_EQ(area->requestCount(), 0u);
}

TEST_F(FastAreaLoadTest, ACellCarriedAcrossTheSeamWhileLoadingPlacesItsItemsWhenItFinishes)
{
    maps[FirstMap]->flags |= GameMap::FlagWraps;
    std::vector<std::int32_t> links;
    for (int i = 0; i < 2; ++i)
        links.push_back(store().linkOf(place(PlainB, 15 * 1024 + 300 + 200 * i, 8704))); // cell (15, 8)
    holdBuilds = true;
    lookAt(2560, 8704, true);
    // From column 0 cell 15 loads west of the map, at column -1; from column 15 it lies at 15
    // again, its load still outstanding.
    lookAt(512, 8704);
    ASSERT_TRUE(area->cellFlags(15, 8) & FastAreaCell::flagLoadPending);
    ASSERT_EQ(area->getTerrainCell(15, 8)->placedColumn(), -1);
    lookAt(15 * 1024 + 512, 8704);
    ASSERT_EQ(area->getTerrainCell(15, 8)->placedColumn(), 15);
    holdBuilds = false;
    ASSERT_TRUE(stepUntil([&] { return area->requestCount() == 0; }));
    for (int i = 0; i < 2; ++i) {
        FastAreaEntry* entry = store().getFastAreaEntry(store().recordAtLink(links[static_cast<std::size_t>(i)]));
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->element, nullptr);
        EXPECT_EQ(entry->element->getPosition().x, 15.0f * 1024 + 300 + 200 * i);
    }
}

TEST_F(FastAreaLoadTest, ACellLoadingForTheViewThatFallsBackToTheRingIsNotShown)
{
    place(PlainB, 10 * 1024 + 512, 8704); // cell (10, 8)
    holdBuilds = true;
    lookAt(6 * 1024 + 512, 8704, true);
    lookAt(9 * 1024 + 512, 8704);
    ASSERT_EQ(area->cellFlags(10, 8), FastAreaCell::flagLoadPending | FastAreaCell::flagShowWhenLoaded);
    lookAt(8704, 8704); // (10, 8) now lies only in the ring
    holdBuilds = false;
    ASSERT_TRUE(stepUntil([&] { return area->requestCount() == 0; }));
    EXPECT_EQ(area->cellFlags(10, 8) & 0x3u, FastAreaCell::flagLoaded);
    EXPECT_EQ(count(PlainB, 5, 1), 1);
    EXPECT_EQ(count(PlainB, 10, 1), 0);
}

TEST_F(FastAreaLoadTest, MissingAppearanceFailsOnlyItsOwnBuild)
{
    Item* broken = place(PlainA, 12600, 8704, MissingAppearance);
    Item* sound = place(PlainB, 12900, 8704);
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(sound, nullptr);
    const std::int32_t brokenLink = store().linkOf(broken);
    const std::int32_t soundLink = store().linkOf(sound);
    std::string log;
    const LogSink previous = setLogSink([&log](const char* text) { log += text; });
    lookAt(8704, 8704, true);
    lookAt(12800, 8704);
    ASSERT_TRUE(stepUntil([&] { return area->requestCount() == 0; }));
    setLogSink(previous);
    EXPECT_EQ(area->cellFlags(12, 8) & 0x3u, 0x3u);
    EXPECT_EQ(count(PlainA, 5, 1), 1);
    EXPECT_EQ(count(PlainB, 5, 1), 1);
    FastAreaEntry* brokenEntry = store().getFastAreaEntry(store().recordAtLink(brokenLink));
    FastAreaEntry* soundEntry = store().getFastAreaEntry(store().recordAtLink(soundLink));
    ASSERT_NE(brokenEntry, nullptr);
    ASSERT_NE(soundEntry, nullptr);
    // The failed build is traced; shown, the item stands in with appearance 0.
    EXPECT_NE(log.find("no element for appearance 9"), std::string::npos) << log;
    EXPECT_NE(log.find("Appearance 9\n"), std::string::npos) << log;
    ASSERT_NE(brokenEntry->element, nullptr);
    EXPECT_EQ(brokenEntry->element->item, store().recordAtLink(brokenLink));
    ASSERT_NE(soundEntry->element, nullptr);
    EXPECT_EQ(soundEntry->element->item, store().recordAtLink(soundLink));
}

} // namespace fastarealoadtest
