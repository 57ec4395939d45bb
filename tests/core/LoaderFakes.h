#pragma once
// Fakes for the loader tests: a mesh source whose mesh n is n+1 granules of the byte n, an element
// builder that answers a distinct token per appearance, and a fixture that runs both loaders.

#include "core/BackgroundLoader.h"
#include "core/Event.h"
#include "core/InstanceLoader.h"
#include "core/MeshLoader.h"
#include "core/MeshSlot.h"
#include "core/MeshSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

class FakeMeshSource : public MeshSource {
public:
    static constexpr std::int32_t Granule = 32;

    std::int32_t entrySize(int meshId) override { return missing.count(meshId) ? 0 : meshSize(meshId); }
    std::int32_t loadSize(int meshId) override { return meshSize(meshId); }
    bool readMesh(int meshId, void* destination, std::int32_t size) override
    {
        if (meshId == gatedId) {
            gateEntered.set();
            gateOpen.wait();
        }
        std::memset(destination, meshId & 0xff, static_cast<std::size_t>(size));
        std::lock_guard lock(mutex_);
        ++reads_;
        changed_.notify_all();
        return !failing.count(meshId);
    }

    std::int32_t meshSize(int meshId) const { return bigId == meshId ? bigSize : (meshId % 8 + 1) * Granule; }
    int reads()
    {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    // Fails the test instead of hanging when the loader never gets there.
    void waitForReads(int count)
    {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [&] { return reads_ >= count; }))
            << "reads: " << reads_ << " of " << count;
    }

    std::set<int> missing;
    std::set<int> failing;
    int bigId = -1;
    std::int32_t bigSize = 0;
    // readMesh of gatedId signals gateEntered, then waits for gateOpen.
    int gatedId = -1;
    Event gateEntered;
    Event gateOpen;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int reads_ = 0;
};

class LoaderTest : public ::testing::Test {
protected:
    static constexpr std::int32_t PoolSize = 64 * 1024;

    static Element* token(int appearanceId) { return reinterpret_cast<Element*>(&tokens[appearanceId]); }
    static Element* build(int appearanceId)
    {
        if (appearanceId < 0 || appearanceId >= MeshSlot::Count)
            return nullptr;
        builtWithMesh[appearanceId] = meshSlots[appearanceId].data.load() != nullptr;
        ++builds;
        return token(appearanceId);
    }

    void SetUp() override
    {
        builds = 0;
        for (auto& flag : builtWithMesh)
            flag = false;
        ASSERT_TRUE(BackgroundLoader::startMeshLoader(poolSize(), 2));
        ASSERT_TRUE(BackgroundLoader::startInstanceLoader(5));
        BackgroundLoader::setMeshSource(&source);
        BackgroundLoader::setElementBuilder(&build);
    }
    void TearDown() override
    {
        source.gateOpen.set();
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
        BackgroundLoader::setMeshSource(nullptr);
        BackgroundLoader::setElementBuilder(nullptr);
    }
    virtual std::int32_t poolSize() const { return PoolSize; }

    // Serves frames until done() holds, letting each loader pass a marker per frame; fails after
    // a bound of frames.
    template <class Done>
    void serveUntil(Done done)
    {
        for (int frame = 0; frame < 1000 && !done(); ++frame) {
            BackgroundLoader::serviceMeshLoader(15);
            BackgroundLoader::serviceInstanceLoader();
            loaderA->flush();
            loaderB->flush();
        }
        EXPECT_TRUE(done());
    }

    FakeMeshSource source;
    // Where builds and counts go; members, so they outlive the requests that TearDown drops.
    std::vector<Element*> targets = std::vector<Element*>(MeshSlot::Count, nullptr);
    std::atomic<int> counters[4] = {0, 0, 0, 0};
    static inline char tokens[MeshSlot::Count];
    static inline std::atomic<bool> builtWithMesh[MeshSlot::Count];
    static inline std::atomic<int> builds{0};
};
