/*
 * Drives BackgroundLoader through its two loaders: loader A reads meshes, and loader B builds
 * instances once their meshes are there. A request goes in with a mesh counter and an instance
 * counter, and the tests call the service functions as a frame would, then wait for the counters
 * to fall to 0 and look at the target pointers. The loaders work on their own threads, so gates,
 * flushes and counters fix the order of events before a result is checked. Cancelling leaves the
 * counters of removed requests as they were.
 */
#include "core/BackgroundLoader.h"
#include "tests/core/LoaderFakes.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using BackgroundLoaderTest = LoaderTest;

// Queues one build per id under the given counters, raising the instance counter under
// instanceQueueLock as the fast area does.
void queueBuilds(std::vector<Element*>& targets, const std::vector<int>& ids, std::atomic<int>& meshes,
                 std::atomic<int>& instances)
{
    for (int id : ids) {
        {
            // The instance counter goes up before the request is queued, since the finished build
            // counts it down again. The guard's block ends before the call, so the lock is not
            // held while queueing.
            std::lock_guard guard(loaderB->lock);
            ++instances;
        }
        BackgroundLoader::queueInstanceRequest(&targets[static_cast<std::size_t>(id)], id, &meshes, &instances);
    }
}

TEST_F(BackgroundLoaderTest, StartAndStopPublishTheLoaders)
{
    // Both loaders are already running at this point, so a second start returns false, and the
    // budgets read 2 and 5.
    EXPECT_FALSE(BackgroundLoader::startMeshLoader(PoolSize, 2));
    EXPECT_FALSE(BackgroundLoader::startInstanceLoader(5));
    EXPECT_EQ(loaderA->budgetPerFrame(), 2);
    EXPECT_EQ(loaderB->budgetPerFrame(), 5);
    BackgroundLoader::stopInstanceLoader();
    BackgroundLoader::stopMeshLoader();
    EXPECT_EQ(loaderA, nullptr);
    EXPECT_EQ(loaderB, nullptr);
    // Without loaders nothing is built and nothing waits.
    Element* target = token(1);
    BackgroundLoader::buildInstanceNow(&target, 1);
    EXPECT_EQ(target, nullptr);
    auto& meshes = counters[0];
    auto& instances = counters[1];
    instances = 1;
    // The caller raised the instance counter beforehand, so a request that cannot be queued has to
    // take that 1 back. Otherwise code waiting for 0 would wait forever.
    BackgroundLoader::queueInstanceRequest(&target, 1, &meshes, &instances);
    EXPECT_EQ(instances, 0);
    BackgroundLoader::serviceMeshLoader(15);
    BackgroundLoader::serviceInstanceLoader();
    EXPECT_EQ(meshSlots[1].fetch(), nullptr);
}

TEST_F(BackgroundLoaderTest, QueuedBuildsWaitForTheirMeshesAndCountDown)
{
    // Fetching mesh 40 first caches it, so its request has no load to wait for and the mesh
    // counter rises by 3 for four builds.
    ASSERT_NE(meshSlots[40].fetch(), nullptr);
    auto& meshes = counters[0];
    auto& instances = counters[1];
    queueBuilds(targets, {40, 41, 42, 43}, meshes, instances);
    EXPECT_EQ(meshes, 3) << "mesh 40 is cached already";
    EXPECT_EQ(instances, 4);

    serveUntil([&] { return instances == 0; });
    EXPECT_EQ(meshes, 0);
    for (int id : {40, 41, 42, 43}) {
        EXPECT_EQ(targets[static_cast<std::size_t>(id)], token(id));
        EXPECT_TRUE(builtWithMesh[id]) << id;
    }
    // The builds' mesh references are gone with their requests.
    for (int id : {40, 41, 42, 43})
        EXPECT_EQ(meshSlots[id].refCount, 0);
}

TEST_F(BackgroundLoaderTest, ABatchIsCountedAtOnceAndBuildsAsSingleRequestsDo)
{
    ASSERT_NE(meshSlots[44].fetch(), nullptr);
    auto& meshes = counters[0];
    auto& instances = counters[1];
    std::vector<BackgroundLoader::InstanceOrder> orders;
    for (int id : {44, 45, 46, 47})
        orders.push_back({&targets[static_cast<std::size_t>(id)], id});
    BackgroundLoader::queueInstanceRequests({}, &meshes, &instances);
    // The batch call raises the instance counter itself, unlike single requests, where the caller
    // does it. Raising it here as well would leave it above 0 after the last build.
    BackgroundLoader::queueInstanceRequests(orders, &meshes, &instances);
    EXPECT_EQ(meshes, 3) << "mesh 44 is cached already";
    EXPECT_EQ(instances, 4);

    serveUntil([&] { return instances == 0; });
    EXPECT_EQ(meshes, 0);
    for (int id : {44, 45, 46, 47}) {
        EXPECT_EQ(targets[static_cast<std::size_t>(id)], token(id));
        EXPECT_TRUE(builtWithMesh[id]) << id;
    }

    // Without loader B nothing is counted or queued.
    BackgroundLoader::stopInstanceLoader();
    targets[48] = nullptr;
    BackgroundLoader::queueInstanceRequests({{&targets[48], 48}}, &meshes, &instances);
    EXPECT_EQ(instances, 0);
    EXPECT_EQ(meshes, 0);
}

// The builder is a plain function that cannot capture locals, so the signals it shares with the
// test live outside both.
Event slowBuildEntered;
Event slowBuildRelease;
std::atomic<bool> slowBuildDone{false};

// Reports that it has started, then blocks until released. The done flag is set after the wait, so
// it tells a finished build from one still in progress. The returned address is just a non-null
// marker.
Element* slowBuild(int appearanceId)
{
    slowBuildEntered.set();
    slowBuildRelease.wait();
    slowBuildDone = true;
    static char built;
    return appearanceId >= 0 ? reinterpret_cast<Element*>(&built) : nullptr;
}

TEST_F(BackgroundLoaderTest, ReplacingTheBuilderWaitsForTheBuildInProgress)
{
    BackgroundLoader::setElementBuilder(&slowBuild);
    ASSERT_NE(meshSlots[60].fetch(), nullptr);
    auto& meshes = counters[0];
    auto& instances = counters[1];
    queueBuilds(targets, {60}, meshes, instances);
    // One service call gives loader B its budget. Waiting for the entered event then makes sure
    // the builder is replaced during a build and not before it.
    BackgroundLoader::serviceInstanceLoader();
    slowBuildEntered.wait();
    // The release comes from another thread because setElementBuilder blocks this one. The 20 ms
    // delay gives that call time to start waiting, so a version that returned at once would find
    // the done flag still false.
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        slowBuildRelease.set();
    });
    BackgroundLoader::setElementBuilder(nullptr);
    EXPECT_TRUE(slowBuildDone);
    releaser.join();
}

TEST_F(BackgroundLoaderTest, TwoRequestsForALoadedMeshLoadNothingButStillCountDown)
{
    ASSERT_NE(meshSlots[50].fetch(), nullptr);
    auto& meshes = counters[0];
    auto& instances = counters[1];
    instances = 2;
    for (int i : {0, 1})
        BackgroundLoader::queueInstanceRequest(&targets[static_cast<std::size_t>(i)], 50, &meshes, &instances);
    serveUntil([&] { return instances == 0; });
    EXPECT_EQ(meshes, 0);
    // The single read is the fetch at the top. Both requests share the cached mesh, yet each one
    // counts the instance counter down.
    EXPECT_EQ(source.reads(), 1);
    EXPECT_EQ(targets[0], token(50));
    EXPECT_EQ(targets[1], token(50));
}

TEST_F(BackgroundLoaderTest, UrgentBatchIsBuiltAheadOfQueuedWorkInOneWait)
{
    auto& meshes = counters[0];
    auto& instances = counters[1];
    // Queued first, but loader B has no budget for them yet.
    queueBuilds(targets, {80, 81}, meshes, instances);
    // Appearance 82 is asked for twice with different targets, so both must be filled. The
    // starting token(1) is a wrong value that a skipped target would keep.
    Element* now[3] = {token(1), token(1), token(1)};
    BackgroundLoader::buildInstancesNow({{&now[0], 82}, {&now[1], 83}, {&now[2], 82}});
    EXPECT_EQ(now[0], token(82));
    EXPECT_EQ(now[1], token(83));
    EXPECT_EQ(now[2], token(82));
    EXPECT_EQ(targets[80], nullptr);
    EXPECT_EQ(targets[81], nullptr);
    // The urgent batch has no counters of its own, and the two queued builds are still outstanding
    // after it returns.
    EXPECT_EQ(instances, 2);
    serveUntil([&] { return instances == 0; });
    EXPECT_EQ(targets[80], token(80));
}

TEST_F(BackgroundLoaderTest, BudgetAllowsTwoMeshesPerFrameAndUrgentWorkGoesFirst)
{
    auto& meshes = counters[0];
    auto& instances = counters[1];
    queueBuilds(targets, {60, 61, 62, 63, 64}, meshes, instances);
    EXPECT_EQ(source.reads(), 0) << "nothing runs before the first service";

    // Five loads at two a frame leave 3, 1 and 0. The reads are 2, then 3 with the urgent fetch, 5
    // after frame 1 and 6 after frame 2, where one load leaves 1 of the budget unused.
    const int expected[] = {3, 1, 0};
    const int reads[] = {2, 5, 6};   // with the urgent fetch of frame 0
    for (int frame = 0; frame < 3; ++frame) {
        BackgroundLoader::serviceMeshLoader(15);
        source.waitForReads(reads[frame]);
        // waitForReads speaks of reads alone, so the loader is flushed before the counter and
        // budget are compared.
        loaderA->flush();
        EXPECT_EQ(meshes, expected[frame]) << "frame " << frame;
        EXPECT_EQ(loaderA->budget(), frame == 2 ? 1 : 0);
        if (frame == 0) {
            // Loader B has no budget and waits behind its first request; urgent work passes both.
            ASSERT_NE(meshSlots[70].fetch(), nullptr);
            Element* now = token(1);
            BackgroundLoader::buildInstanceNow(&now, 70);
            EXPECT_EQ(now, token(70));
            EXPECT_EQ(instances, 5);
        }
    }
    serveUntil([&] { return instances == 0; });
}

TEST_F(BackgroundLoaderTest, LoaderBBuildsAtMostItsBudgetPerFrame)
{
    // Meshes cached first, so that only loader B's budget (5 a frame) holds the builds back.
    std::vector<int> ids;
    for (int id = 80; id < 92; ++id) {
        ASSERT_NE(meshSlots[id].fetch(), nullptr);
        ids.push_back(id);
    }
    auto& meshes = counters[0];
    auto& instances = counters[1];
    queueBuilds(targets, ids, meshes, instances);
    ASSERT_EQ(meshes, 0);
    loaderB->flush();
    EXPECT_EQ(instances, 12) << "nothing is built before the first service";

    // Twelve builds at five a frame leave 7, 2 and 0, and the last frame uses 2 of its 5, so a
    // budget of 3 remains.
    const int left[] = {7, 2, 0};
    const int budgetLeft[] = {0, 0, 3};
    for (int frame = 0; frame < 3; ++frame) {
        BackgroundLoader::serviceInstanceLoader();
        // The deadline turns a build that does not arrive into a failed check below and keeps the
        // test from hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (instances > left[frame] && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // With its budget spent the loader leaves the rest queued, however long it is given.
        loaderB->flush();
        EXPECT_EQ(instances, left[frame]) << "frame " << frame;
        EXPECT_EQ(loaderB->budget(), budgetLeft[frame]) << "frame " << frame;
        EXPECT_EQ(loaderB->queuedCount(), left[frame]) << "frame " << frame;
    }
    for (int id : ids)
        EXPECT_EQ(targets[static_cast<std::size_t>(id)], token(id));
}

TEST_F(BackgroundLoaderTest, CancelRemovesOnlyTheRequestsOfItsCounter)
{
    auto& droppedMeshes = counters[0];
    auto& droppedInstances = counters[1];
    auto& keptMeshes = counters[2];
    auto& keptInstances = counters[3];
    queueBuilds(targets, {80, 81, 82}, droppedMeshes, droppedInstances);
    queueBuilds(targets, {83, 84}, keptMeshes, keptInstances);

    // No service call has come yet, so the six requests are still waiting and the cancel catches
    // its three whole. The final count of two reads confirms that the dropped meshes were not
    // loaded.
    BackgroundLoader::cancelMeshRequests(&droppedMeshes);
    BackgroundLoader::cancelInstanceRequests(&droppedInstances);
    EXPECT_EQ(droppedMeshes, 3) << "cancelling does not count down";
    EXPECT_EQ(droppedInstances, 3);

    serveUntil([&] { return keptInstances == 0; });
    EXPECT_EQ(keptMeshes, 0);
    for (int id : {80, 81, 82})
        EXPECT_EQ(targets[static_cast<std::size_t>(id)], nullptr);
    for (int id : {83, 84})
        EXPECT_EQ(targets[static_cast<std::size_t>(id)], token(id));
    EXPECT_EQ(source.reads(), 2);
}

TEST_F(BackgroundLoaderTest, CancellingInstancesAloneLeavesTheirMeshLoadsHarmless)
{
    auto& meshes = counters[0];
    auto& instances = counters[1];
    queueBuilds(targets, {90, 91, 92}, meshes, instances);
    BackgroundLoader::cancelInstanceRequests(&instances);
    // The mesh loads still run and count down, but no longer touch the deleted builds.
    serveUntil([&] { return meshes == 0; });
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(instances, 3);
}

TEST_F(BackgroundLoaderTest, CancellingABatchWhileAReadIsInProgressRunsNoneOfItsBuilds)
{
    auto& meshes = counters[0];
    auto& instances = counters[1];
    // Loader A is held inside the read of mesh 500; the batch's loads wait behind it.
    source.gatedId = 500;
    // The fetch blocks inside the gated read, so it needs its own thread. Waiting for gateEntered
    // ensures that loader A is busy before the batch is queued.
    std::thread fetcher([] { meshSlots[500].fetch(); });
    source.gateEntered.wait();
    queueBuilds(targets, {501, 502}, meshes, instances);
    // Both loaders get their budgets before the cancel, so a lack of budget cannot be what holds
    // the batch's builds back.
    BackgroundLoader::serviceMeshLoader(15);
    BackgroundLoader::serviceInstanceLoader();
    // The read is let go once loader B's queue is empty: emptied by the cancel, or by building
    // the batch when its loads were dropped first.
    std::thread opener([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (loaderB->queuedCount() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        source.gateOpen.set();
    });
    // The instance requests have to go before their loads are released. Dropping the loads first
    // would make both builds ready, and loader B, which has budget, could run them while the gated
    // read is still held.
    BackgroundLoader::cancelBatch(&meshes, &instances);
    opener.join();
    fetcher.join();
    EXPECT_EQ(builds.load(), 0);
    EXPECT_EQ(targets[501], nullptr);
    EXPECT_EQ(targets[502], nullptr);
}

TEST_F(BackgroundLoaderTest, CancelReturnsOnlyAfterTheReadInProgressHasFinished)
{
    auto& meshes = counters[0];
    auto& instances = counters[1];
    source.gatedId = 100;
    queueBuilds(targets, {100, 101, 102}, meshes, instances);
    BackgroundLoader::serviceMeshLoader(15);
    source.gateEntered.wait();
    // Of the three loads one is held in its read, so two are queued. The opener below depends on
    // this: the count reaches 1 when just the cancel's marker is left.
    ASSERT_EQ(loaderA->queuedCount(), 2);

    // The read is let go only once the cancel has removed both queued loads and queued its
    // marker behind the read.
    std::thread opener([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (loaderA->queuedCount() != 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        source.gateOpen.set();
    });
    BackgroundLoader::cancelMeshRequests(&meshes);
    EXPECT_EQ(source.reads(), 1);
    opener.join();
    // The counter went from 3 to 2 through the load that was already being read, and its mesh
    // stays in the cache although the requests were cancelled.
    EXPECT_EQ(meshes, 2) << "the load in progress counted down, the queued ones were removed";
    EXPECT_NE(meshSlots[100].data.load(), nullptr);
    BackgroundLoader::cancelInstanceRequests(&instances);
    EXPECT_EQ(loaderB->queuedCount(), 0);
}

TEST_F(BackgroundLoaderTest, ShutDownWithOutstandingRequestsLosesNothingAndHangsNot)
{
    auto& meshes = counters[0];
    auto& instances = counters[1];
    std::vector<int> ids;
    for (int id = 200; id < 260; ++id)
        ids.push_back(id);
    // Sixty requests are far more than one service call's budgets of 2 and 5 can finish, so
    // stopping has to deal with queued work. The test passes if TearDown returns.
    queueBuilds(targets, ids, meshes, instances);
    BackgroundLoader::serviceMeshLoader(15);
    BackgroundLoader::serviceInstanceLoader();
    // TearDown stops B, then A, with most requests still queued.
}

TEST_F(BackgroundLoaderTest, ConcurrentRoundsOfQueueServiceAndCancelStayConsistent)
{
    for (int round = 0; round < 20; ++round) {
        auto& keptMeshes = counters[0];
        auto& keptInstances = counters[1];
        auto& droppedMeshes = counters[2];
        auto& droppedInstances = counters[3];
        // Cancelled requests leave their counters above 0, so the values of the previous round
        // have to be cleared first.
        for (auto& counter : counters)
            counter = 0;
        std::vector<int> kept, dropped;
        for (int i = 0; i < 8; ++i) {
            // Kept ids are even and dropped ids odd: round 0 uses 300 to 315. Twenty rounds of 16
            // ids reach 619 without wrapping at 400, so a round does not find its meshes cached by
            // an earlier one.
            const int id = 300 + (round * 16 + i * 2) % 400;
            kept.push_back(id);
            dropped.push_back(id + 1);
            targets[static_cast<std::size_t>(id)] = nullptr;
            targets[static_cast<std::size_t>(id + 1)] = nullptr;
        }
        queueBuilds(targets, kept, keptMeshes, keptInstances);
        queueBuilds(targets, dropped, droppedMeshes, droppedInstances);
        BackgroundLoader::serviceMeshLoader(3);
        BackgroundLoader::serviceInstanceLoader();
        // The cancels run while the loaders may be working on this round's requests. A dropped
        // build can therefore have finished already, and only the kept targets are checked.
        BackgroundLoader::cancelMeshRequests(&droppedMeshes);
        BackgroundLoader::cancelInstanceRequests(&droppedInstances);
        serveUntil([&] { return keptInstances == 0; });
        EXPECT_EQ(keptMeshes, 0);
        for (int id : kept)
            EXPECT_EQ(targets[static_cast<std::size_t>(id)], token(id));
    }
}

}  // namespace
