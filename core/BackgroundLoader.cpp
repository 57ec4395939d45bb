/*
 * Runs mesh loads and element builds on two worker threads, each with its own locked queue, wake
 * event and per-frame budget. A build goes to loader B; if its mesh is not loaded yet, a load goes
 * to loader A first, and finishing that load counts down the build's meshPending and wakes loader
 * B. Callers follow a batch through shared atomic counters, whose addresses also identify the
 * requests to cancel. Cancelling and stopping therefore unlink queued requests first and then wait
 * for the one in hand, which may still hold those pointers.
 */
#include "core/BackgroundLoader.h"

#include "core/InstanceLoader.h"
#include "core/MeshLoader.h"
#include "core/MeshRef.h"
#include "core/MeshSlot.h"
#include "core/MeshSource.h"
#include "core/detail/InstanceRequest.h"
#include "core/detail/MeshRequest.h"

#include <vector>

// Null while the loader is not running. The static functions below test these pointers before
// using a loader.
MeshLoader* loaderA = nullptr;
InstanceLoader* loaderB = nullptr;

BackgroundLoader::BackgroundLoader(int budgetPerFrame) : budgetPerFrame_(budgetPerFrame > 0 ? budgetPerFrame : 0)
{
}

BackgroundLoader::~BackgroundLoader() = default;

// The thread runs on this object, so stopThread must come before destruction: destroying a
// std::thread that is still joinable terminates the program, and so does assigning a new one over
// it.
void BackgroundLoader::startThread()
{
    thread_ = std::thread([this] { threadMain(); });
}

void BackgroundLoader::stopThread()
{
    if (!thread_.joinable())
        return;
    Event done;
    {
        // Emptying the queue and adding the stop request under one lock lets no other request slip
        // in between. The wait comes after the lock is released, and done must outlive it because
        // the request points to this local.
        std::lock_guard guard(lock);
        queue.deleteAll();
        queue.addHead(makeControlRequest(true, &done));
        wakeEvent.set();
    }
    done.wait();
    thread_.join();
}

void BackgroundLoader::enqueue(DList* request, bool atHead)
{
    std::lock_guard guard(lock);
    if (atHead)
        queue.addHead(request);
    else
        queue.addTail(request);
    wakeEvent.set();
}

// Waits for the request in hand, not for the whole queue: the marker goes to the head, so with
// five loads queued it is answered before all five. Don't call it with the lock held, since
// enqueue takes it, or from the loader's own thread, which would wait for itself.
void BackgroundLoader::flush()
{
    Event done;
    enqueue(makeControlRequest(false, &done), true);
    done.wait();
}

int BackgroundLoader::queuedCount()
{
    std::lock_guard guard(lock);
    return queue.count();
}

void BackgroundLoader::renewBudget()
{
    std::lock_guard guard(lock);
    // Set, not added to, so budget left over from one frame does not carry into the next.
    budget_ = budgetPerFrame_;
    if (queue.head())
        wakeEvent.set();
}

// False means a loader is already running; it keeps its old pool size and budget.
bool BackgroundLoader::startMeshLoader(std::int32_t poolSize, int budgetPerFrame)
{
    if (loaderA)
        return false;
    loaderA = new MeshLoader(poolSize, budgetPerFrame);
    loaderA->startThread();
    return true;
}

bool BackgroundLoader::startInstanceLoader(int budgetPerFrame)
{
    if (loaderB)
        return false;
    loaderB = new InstanceLoader(budgetPerFrame);
    loaderB->startThread();
    return true;
}

void BackgroundLoader::stopMeshLoader()
{
    if (!loaderA)
        return;
    // The thread has to end before the meshes are freed, or a load in progress could still be
    // working on them.
    loaderA->stopThread();
    loaderA->freeMeshes();
    delete loaderA;
    loaderA = nullptr;
}

void BackgroundLoader::stopInstanceLoader()
{
    if (!loaderB)
        return;
    // Mesh loads still queued must not signal or count down into loader B's requests.
    if (loaderA) {
        // Detaching deals with the queued loads, and the flush waits out one already running,
        // which may point at loader B's wake event. Only then can loader B be deleted.
        loaderA->detachInstanceRequests(nullptr);
        loaderA->flush();
    }
    loaderB->stopThread();
    delete loaderB;
    loaderB = nullptr;
}

void BackgroundLoader::serviceMeshLoader(int deadTime)
{
    if (!loaderA)
        return;
    loaderA->ageMeshes(deadTime);
    loaderA->renewBudget();
}

void BackgroundLoader::serviceInstanceLoader()
{
    if (loaderB)
        loaderB->renewBudget();
}

namespace {

// A build request per order, holding a reference on its appearance's mesh slot.
std::vector<InstanceRequest*> newBuildRequests(const std::vector<BackgroundLoader::InstanceOrder>& orders)
{
    std::vector<InstanceRequest*> requests;
    requests.reserve(orders.size());
    for (const BackgroundLoader::InstanceOrder& order : orders) {
        auto* request = new InstanceRequest;
        request->target = order.target;
        request->appearanceId = order.appearanceId;
        request->mesh.setSlot(order.appearanceId, 0);
        requests.push_back(request);
    }
    return requests;
}

} // namespace

// The caller has already counted this build in instanceCounter. Without loader B that count is
// taken back, for example from 1 to 0, so nobody waits for a build that will not come.
void BackgroundLoader::queueInstanceRequest(Element** target, int appearanceId, std::atomic<int>* meshCounter,
                                            std::atomic<int>* instanceCounter)
{
    if (!loaderB) {
        if (instanceCounter)
            --*instanceCounter;
        return;
    }
    queueBuilds({InstanceOrder{target, appearanceId}}, meshCounter, instanceCounter, false);
}

// Unlike the single form, this one counts the builds itself: three orders raise instanceCounter by
// 3. Without loader B the counters stay as they were.
void BackgroundLoader::queueInstanceRequests(const std::vector<InstanceOrder>& orders, std::atomic<int>* meshCounter,
                                             std::atomic<int>* instanceCounter)
{
    if (loaderB && !orders.empty())
        queueBuilds(orders, meshCounter, instanceCounter, true);
}

void BackgroundLoader::queueBuilds(const std::vector<InstanceOrder>& orders, std::atomic<int>* meshCounter,
                                   std::atomic<int>* instanceCounter, bool countBuilds)
{
    std::vector<InstanceRequest*> requests = newBuildRequests(orders);
    for (InstanceRequest* request : requests)
        request->counter = instanceCounter;
    // Mesh loads go first, so that each build finds its mesh queued; their completion wakes loader B.
    if (loaderA) {
        bool queuedMesh = false;
        {
            std::lock_guard guard(loaderA->lock);
            for (InstanceRequest* request : requests) {
                MeshSlot* slot = request->mesh.slot;
                // No load is needed for the empty slot or a mesh already present. Two orders for
                // the same missing mesh queue two loads, as each build has its own meshPending to
                // be counted down.
                if (slot == &emptyMeshSlot || slot->data)
                    continue;
                // Both counts go up before the load is queued, so that its completion cannot lower
                // them first.
                request->meshPending = 1;
                if (meshCounter)
                    ++*meshCounter;
                auto* load = new MeshRequest;
                load->slot = slot;
                load->meshId = request->appearanceId;
                load->doneEvent = &loaderB->wakeEvent;
                load->counter = meshCounter;
                load->secondCounter = &request->meshPending;
                loaderA->queue.addTail(load);
                queuedMesh = true;
            }
        }
        if (queuedMesh)
            loaderA->wakeEvent.set();
    }
    {
        // Loader A's lock is released by now; the two locks are not held together here. Counting
        // before queueing keeps a quick build from lowering the counter too early.
        std::lock_guard guard(loaderB->lock);
        if (instanceCounter && countBuilds)
            *instanceCounter += static_cast<int>(requests.size());
        for (InstanceRequest* request : requests)
            loaderB->queue.addTail(request);
    }
    // Always woken: a load may have finished, and its wake found an empty queue, before the builds
    // were queued. A build whose mesh is still pending sends the loader back to sleep.
    loaderB->wakeEvent.set();
}

void BackgroundLoader::buildInstanceNow(Element** target, int appearanceId)
{
    buildInstancesNow({InstanceOrder{target, appearanceId}});
}

void BackgroundLoader::buildInstancesNow(const std::vector<InstanceOrder>& orders)
{
    // Cleared first, so that the targets read null if there is no loader B to build them.
    for (const InstanceOrder& order : orders)
        *order.target = nullptr;
    if (!loaderB || orders.empty())
        return;
    std::vector<InstanceRequest*> requests = newBuildRequests(orders);
    Event done;
    for (InstanceRequest* request : requests) {
        request->urgent = true;
        // A missing mesh is fetched through its slot here instead of being queued with loader A,
        // so these builds have no queued load to wait for.
        if (!request->mesh.slot->data)
            request->mesh.slot->fetch();
    }
    // Run in order ahead of everything queued: the last one done ends the wait.
    requests.back()->doneEvent = &done;
    {
        std::lock_guard guard(loaderB->lock);
        // Added back to front because each goes to the head: for orders a, b, c the pushes are c,
        // b, a, and the queue then starts a, b, c.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            loaderB->queue.addHead(*it);
    }
    loaderB->wakeEvent.set();
    done.wait();
}

void BackgroundLoader::cancelMeshRequests(std::atomic<int>* counter)
{
    if (!loaderA || !counter)
        return;
    std::vector<MeshRequest*> removed;
    {
        std::lock_guard guard(loaderA->lock);
        for (DList* node = loaderA->queue.head(); node;) {
            auto* request = static_cast<MeshRequest*>(node);
            // The next node is read before this one is unlinked.
            node = node->next();
            if (request->counter == counter) {
                loaderA->queue.remove(request);
                removed.push_back(request);
            }
        }
        // A build waiting for a dropped load goes ahead without it rather than block loader B.
        for (MeshRequest* request : removed) {
            if (request->secondCounter)
                --*request->secondCounter;
            if (request->doneEvent)
                request->doneEvent->set();
            delete request;
        }
    }
    // Outside the locked block, because flush takes the lock itself. It waits for a load already
    // taken off the queue, which may still use the counter.
    loaderA->flush();
}

void BackgroundLoader::cancelInstanceRequests(std::atomic<int>* counter)
{
    if (!loaderB || !counter)
        return;
    std::vector<InstanceRequest*> removed;
    bool meshPending = false;
    {
        std::lock_guard guard(loaderB->lock);
        for (DList* node = loaderB->queue.head(); node;) {
            auto* request = static_cast<InstanceRequest*>(node);
            node = node->next();
            if (request->counter == counter) {
                loaderB->queue.remove(request);
                removed.push_back(request);
                meshPending = meshPending || request->meshPending != 0;
            }
        }
    }
    // Loads in loader A may point at meshPending inside the removed builds. They are detached and
    // the running one waited for before the builds are deleted, or a finishing load would write to
    // freed memory.
    if (meshPending && loaderA) {
        for (InstanceRequest* request : removed)
            loaderA->detachInstanceRequests(&request->meshPending);
        loaderA->flush();
    }
    for (InstanceRequest* request : removed)
        delete request;
    loaderB->flush();
}

void BackgroundLoader::cancelBatch(std::atomic<int>* meshCounter, std::atomic<int>* instanceCounter)
{
    // Builds go first: dropping a load releases the build waiting for it, so the other order could
    // let loader B start builds that are about to be cancelled.
    cancelInstanceRequests(instanceCounter);
    cancelMeshRequests(meshCounter);
}

void BackgroundLoader::setMeshSource(MeshSource* source)
{
    MeshLoader::setSource(source);
}

void BackgroundLoader::setElementBuilder(ElementBuildFn build)
{
    InstanceLoader::setBuilder(build);
    // A build already started with the previous builder ends before its owner may go.
    if (loaderB)
        loaderB->flush();
}
