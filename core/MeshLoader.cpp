/*
 * Loads meshes on a background thread into pooled memory and lets go of those that stay unused.
 * threadMain takes requests off the queue, load fills the slot of the mesh, and ageMeshes later
 * returns idle blocks to the pool. lock guards queue, slots, pool, budget and counters, while
 * appearanceArchiveLock guards the source and its reads; no function here holds both, so a slow
 * read does not hold up users of the slots.
 */
#include "core/MeshLoader.h"

#include "core/InstanceLoader.h"
#include "core/MeshSlot.h"
#include "core/MeshSource.h"
#include "core/detail/MeshRequest.h"

#include <cstdlib>

std::mutex appearanceArchiveLock;

namespace {
MeshSource* meshSource = nullptr;   // guarded by appearanceArchiveLock
}

MeshLoader::MeshLoader(std::int32_t poolSize, int budgetPerFrame) : BackgroundLoader(budgetPerFrame)
{
    pool.init(poolSize);
    for (int i = 0; i < MeshSlot::Count; ++i) {
        meshSlots[i].data = nullptr;
        meshSlots[i].refCount = 0;
        meshSlots[i].age = 0;
        meshSizes[i] = 0;
    }
    emptyMeshSlot.data = nullptr;
    emptyMeshSlot.refCount = 0;
    emptyMeshSlot.age = 0;
}

MeshLoader::~MeshLoader()
{
    // The thread fills slots and pool blocks, so it has to end before they are freed.
    stopThread();
    freeMeshes();
}

void MeshLoader::setSource(MeshSource* source)
{
    // Waits for a read under way; once this returns, load no longer touches the old source.
    std::lock_guard guard(appearanceArchiveLock);
    meshSource = source;
}

DList* MeshLoader::makeControlRequest(bool stop, Event* done)
{
    auto* request = new MeshRequest;
    request->action = stop ? MeshRequest::Action::Stop : MeshRequest::Action::Flush;
    request->doneEvent = done;
    // Urgent, or a spent budget would leave the request waiting in the queue. threadMain deletes
    // it.
    request->urgent = true;
    return request;
}

void MeshLoader::threadMain()
{
    for (;;) {
        wakeEvent.wait();
        for (;;) {
            MeshRequest* request = nullptr;
            {
                std::lock_guard guard(lock);
                auto* head = static_cast<MeshRequest*>(queue.head());
                // A budget of 0 holds back non-urgent requests; a negative one neither blocks nor
                // counts down. The reset happens under the lock, so a request queued under it
                // cannot slip in between the look at the head and the reset.
                if (!head || (!head->urgent && budget_ == 0)) {
                    wakeEvent.reset();
                } else {
                    queue.remove(head);
                    request = head;
                }
            }
            if (!request)
                break;
            if (request->action == MeshRequest::Action::Stop) {
                request->doneEvent->set();
                delete request;
                return;
            }
            if (request->action == MeshRequest::Action::Load && request->slot)
                load(request->meshId, request->urgent);
            {
                // Counted down after the load, so whoever sees the count drop finds the attempt
                // finished. A Flush does no work of its own and just goes on to its event below.
                std::lock_guard guard(lock);
                if (request->counter)
                    --*request->counter;
                if (request->secondCounter)
                    --*request->secondCounter;
            }
            if (request->doneEvent)
                request->doneEvent->set();
            delete request;
        }
    }
}

void MeshLoader::load(int meshId, bool urgent)
{
    MeshSlot& slot = meshSlots[meshId];
    {
        std::lock_guard guard(lock);
        if (slot.data)
            return;
        if (!urgent && budget_ > 0)
            --budget_;
    }
    std::int32_t size = 0;
    {
        std::lock_guard guard(appearanceArchiveLock);
        if (meshSource) {
            const std::int32_t entry = meshSource->entrySize(meshId);
            if (entry != 0 && entry != -1)
                size = meshSource->loadSize(meshId);
        }
    }
    void* block = nullptr;
    if (size > 0) {
        std::lock_guard guard(lock);
        block = pool.allocate(size, meshId);
    }
    bool read = false;
    if (block) {
        std::lock_guard guard(appearanceArchiveLock);
        // The source is tested again because setSource may have changed it while the archive lock
        // was free.
        read = meshSource && meshSource->readMesh(meshId, block, size);
    }
    std::lock_guard guard(lock);
    if (block && !read) {
        // Half-read contents must not come back from the cached list under this id.
        pool.discard(block);
        block = nullptr;
    }
    // Published last, so the slot does not show a block still being read. After a failure it stays
    // null, and a later request tries again.
    meshSizes[meshId] = block ? size : 0;
    slot.data = block;
}

void MeshLoader::ageMeshes(int deadTime)
{
    int loaded = 0;
    std::int64_t bytes = 0;
    std::lock_guard guard(lock);
    for (int i = 0; i < MeshSlot::Count; ++i) {
        MeshSlot& slot = meshSlots[i];
        void* data = slot.data;
        if (!data)
            continue;
        if (slot.refCount < 1) {
            // With a deadTime of 2 an unused mesh ages to 3 in three calls and is released by the
            // fourth.
            if (slot.age > deadTime) {
                pool.release(data);
                slot.data = nullptr;
                slot.age = 0;
                meshSizes[i] = 0;
                continue;
            }
            ++slot.age;
        }
        ++loaded;
        bytes += meshSizes[i];
    }
    loadedMeshCount = loaded;
    loadedMeshBytes = bytes;
}

void MeshLoader::freeMeshes()
{
    std::lock_guard guard(lock);
    for (int i = 0; i < MeshSlot::Count; ++i) {
        void* data = meshSlots[i].data;
        // Blocks from outside the pool are freed singly; the rest go with pool.destroy, which
        // therefore has to come after this test.
        if (data && !pool.contains(data))
            std::free(data);
        meshSlots[i].data = nullptr;
        meshSizes[i] = 0;
    }
    pool.destroy();
}

void MeshLoader::detachInstanceRequests(std::atomic<int>* pending)
{
    Event* instanceWake = loaderB ? &loaderB->wakeEvent : nullptr;
    std::lock_guard guard(lock);
    for (DList* node = queue.head(); node; node = node->next()) {
        auto* request = static_cast<MeshRequest*>(node);
        // A null pending selects all queued requests, and for those an event that is loaderB's
        // wakeEvent is cleared as well.
        if (pending && request->secondCounter != pending)
            continue;
        request->secondCounter = nullptr;
        if (!pending && request->doneEvent == instanceWake)
            request->doneEvent = nullptr;
    }
}
