/*
 * Exercises mesh slots: counting references, loading on the first fetch, ageing out, and using the
 * heap for a mesh that does not fit the pool. The slots and their sizes are shared globals, while
 * the fixture's source decides which meshes can be read and counts the reads. Service calls drop a
 * loaded mesh once no MeshRef points at its slot, and a later fetch brings it back.
 */
#include "core/MeshRef.h"
#include "core/MeshSlot.h"
#include "tests/core/LoaderFakes.h"

#include <cstdint>
#include <memory>

namespace {

using MeshCacheTest = LoaderTest;

// Compares the bytes with the low eight bits of the id, so a block filled for the wrong mesh shows
// up; id 300 would look for 44.
bool holds(const void* data, int meshId, std::int32_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::int32_t i = 0; i < size; ++i)
        if (bytes[i] != (meshId & 0xff))
            return false;
    return true;
}

TEST_F(MeshCacheTest, MeshRefCountsItsSlot)
{
    // Later counts are checked against this start value, so refs already on the shared slot do not
    // matter.
    const int emptyBefore = emptyMeshSlot.refCount;
    auto ref = std::make_unique<MeshRef>();
    EXPECT_EQ(ref->slot, &emptyMeshSlot);
    EXPECT_EQ(emptyMeshSlot.refCount, emptyBefore + 1);

    // A non-zero age lets the check below show that attaching a ref sets it back to 0.
    meshSlots[12].age = 9;
    ref->setSlot(12, 77);
    EXPECT_EQ(ref->slot, &meshSlots[12]);
    EXPECT_EQ(ref->value, 77u);
    EXPECT_EQ(meshSlots[12].refCount, 1);
    EXPECT_EQ(meshSlots[12].age, 0);
    EXPECT_EQ(emptyMeshSlot.refCount, emptyBefore);

    // The nearest ids on either side of the table fall back to the empty slot, and the first of
    // them also gives up the reference on slot 12.
    for (int outside : {-1, MeshSlot::Count}) {
        ref->setSlot(outside, 0);
        EXPECT_EQ(ref->slot, &emptyMeshSlot);
    }
    EXPECT_EQ(meshSlots[12].refCount, 0);
    ref->set(&meshSlots[3], 1);
    ref.reset();
    EXPECT_EQ(meshSlots[3].refCount, 0);
    EXPECT_EQ(emptyMeshSlot.refCount, emptyBefore);
}

TEST_F(MeshCacheTest, FetchLoadsOnceAndAnswersNullForMissingOrOutsideMeshes)
{
    void* data = meshSlots[10].fetch();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(loaderA->pool.contains(data));
    EXPECT_TRUE(holds(data, 10, source.meshSize(10)));
    EXPECT_EQ(meshSizes[10], source.meshSize(10));
    EXPECT_EQ(meshSlots[10].fetch(), data);
    EXPECT_EQ(source.reads(), 1);

    source.missing = {11};
    source.failing = {13};
    EXPECT_EQ(meshSlots[11].fetch(), nullptr);
    EXPECT_EQ(meshSlots[13].fetch(), nullptr);
    EXPECT_EQ(meshSizes[13], 0);
    EXPECT_EQ(emptyMeshSlot.fetch(), nullptr);

    // A failed read leaves nothing cached under its id: a good read later fills a fresh block.
    source.failing.clear();
    void* again = meshSlots[13].fetch();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(holds(again, 13, source.meshSize(13)));
}

TEST_F(MeshCacheTest, UnreferencedMeshIsReleasedInThe17thServiceAndComesBackFromTheCache)
{
    auto ref = std::make_unique<MeshRef>();
    ref->setSlot(20, 0);
    void* data = meshSlots[20].fetch();
    ASSERT_NE(data, nullptr);
    // More than twice the 17 services that release an unreferenced mesh.
    for (int frame = 0; frame < 40; ++frame)
        BackgroundLoader::serviceMeshLoader(15);
    EXPECT_EQ(meshSlots[20].data.load(), data) << "referenced meshes do not age";
    EXPECT_EQ(loaderA->loadedMeshCount, 1);
    EXPECT_EQ(loaderA->loadedMeshBytes, source.meshSize(20));

    ref.reset();
    for (int frame = 1; frame <= 16; ++frame) {
        BackgroundLoader::serviceMeshLoader(15);
        ASSERT_EQ(meshSlots[20].data.load(), data) << "service " << frame;
    }
    BackgroundLoader::serviceMeshLoader(15);
    EXPECT_EQ(meshSlots[20].data.load(), nullptr);
    EXPECT_EQ(loaderA->loadedMeshCount, 0);
    // The released block waits in the pool's cache, which is why the next fetch answers the same
    // address and leaves the cache empty.
    EXPECT_EQ(loaderA->pool.cachedBlockCount(), 1);

    EXPECT_EQ(meshSlots[20].fetch(), data);
    EXPECT_EQ(loaderA->pool.cachedBlockCount(), 0);
}

class SmallPoolMeshCacheTest : public LoaderTest {
protected:
    // Small enough that the 4096-byte mesh below cannot fit.
    std::int32_t poolSize() const override { return 1024; }
};

TEST_F(SmallPoolMeshCacheTest, MeshTooLargeForThePoolLivesOnTheHeap)
{
    source.bigId = 30;
    source.bigSize = 4096;
    void* data = meshSlots[30].fetch();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(loaderA->pool.contains(data));
    EXPECT_TRUE(holds(data, 30, 4096));
    // Ageing out frees it to the heap; a second one is left for shut-down to free (the leak
    // checker watches both).
    for (int frame = 0; frame < 17; ++frame)
        BackgroundLoader::serviceMeshLoader(15);
    EXPECT_EQ(meshSlots[30].data.load(), nullptr);
    source.bigId = 31;
    ASSERT_NE(meshSlots[31].fetch(), nullptr);
}

}  // namespace
