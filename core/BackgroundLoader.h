#pragma once
// The two background loader threads and their request queues. Loader A (MeshLoader) reads meshes
// into its block pool for the mesh cache; loader B (InstanceLoader) builds elements by appearance
// id once their mesh is loaded. Each loader takes requests from the head of its queue: urgent ones
// (synchronous callers, queued at the head) at once, others only while the budget that the main
// thread renews each frame lasts. The static operations are the main thread's; they do nothing
// (and report nothing built) while the loader they need is not running.

#include "core/Event.h"
#include "core/OwnedDList.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class Element;
class InstanceLoader;
class MeshLoader;
class MeshSource;

// Builds a new element for an appearance, or null when it has no record; called on loader B.
using ElementBuildFn = Element* (*)(int appearanceId);

class BackgroundLoader {
public:
    virtual ~BackgroundLoader();
    BackgroundLoader(const BackgroundLoader&) = delete;
    BackgroundLoader& operator=(const BackgroundLoader&) = delete;

    // Start-up: publish loaderA with a block pool of poolSize bytes / loaderB; false when it is
    // already running.
    static bool startMeshLoader(std::int32_t poolSize, int budgetPerFrame);
    static bool startInstanceLoader(int budgetPerFrame);
    // Shut-down, B before A: drop the queued requests, end the thread, free what it loaded.
    static void stopMeshLoader();
    static void stopInstanceLoader();

    // Per frame on the main thread. The mesh service ages unreferenced meshes and releases those
    // unreferenced for more than deadTime serviced frames; both renew the budget and wake their
    // loader when it has queued work.
    static void serviceMeshLoader(int deadTime);
    static void serviceInstanceLoader();

    // Queues a non-urgent build of appearanceId into *target (left untouched unless null). When
    // its mesh is not cached, meshCounter is raised and a mesh load is queued at loader A first,
    // which lowers it again. instanceCounter, raised by the caller under loaderB->lock, is
    // lowered once the build is done.
    static void queueInstanceRequest(Element** target, int appearanceId, std::atomic<int>* meshCounter,
                                     std::atomic<int>* instanceCounter);
    // One non-urgent build: appearanceId into *target.
    struct InstanceOrder {
        Element** target;
        int appearanceId;
    };
    // Queues every order as queueInstanceRequest does, taking each loader's lock and waking each
    // loader once, and raises instanceCounter by the number of orders under loaderB->lock. Nothing
    // is queued or counted while loader B is not running.
    static void queueInstanceRequests(const std::vector<InstanceOrder>& orders, std::atomic<int>* meshCounter,
                                      std::atomic<int>* instanceCounter);
    // Clears *target and builds it synchronously, ahead of every queued request.
    static void buildInstanceNow(Element** target, int appearanceId);
    // The same for every order, in order, with one wait.
    static void buildInstancesNow(const std::vector<InstanceOrder>& orders);
    // Remove every queued request bound to counter (its count is not lowered), then wait until the
    // loader has finished the request it was working on.
    static void cancelMeshRequests(std::atomic<int>* counter);
    static void cancelInstanceRequests(std::atomic<int>* counter);
    // Both for one batch: its builds first, then its mesh loads. The other order would let a
    // build whose load was dropped run without its mesh while the mesh cancel waits for a read.
    static void cancelBatch(std::atomic<int>* meshCounter, std::atomic<int>* instanceCounter);

    // Registered by the scene; null unregisters. The source is used under appearanceArchiveLock;
    // setElementBuilder returns once no build runs with the builder it replaced.
    static void setMeshSource(MeshSource* source);
    static void setElementBuilder(ElementBuildFn build);

    // Adds a request (owned by the queue) at the head or the tail and wakes the loader.
    void enqueue(DList* request, bool atHead);
    // Waits until the loader has passed a marker queued at the head.
    void flush();

    // Requests still queued (not counting the one being worked on).
    int queuedCount();
    int budget() const { return budget_.load(); }
    int budgetPerFrame() const { return budgetPerFrame_; }
    // Guards the queue, the budget and the counters of its requests (meshQueueLock for loader A,
    // instanceQueueLock for loader B); loader A's also guards the mesh slots and its pool.
    std::mutex lock;
    Event wakeEvent;

protected:
    explicit BackgroundLoader(int budgetPerFrame);
    void startThread();
    // Empties the queue, queues a stop request and joins the thread; safe when not running.
    void stopThread();
    void renewBudget();
    virtual DList* makeControlRequest(bool stop, Event* done) = 0;
    virtual void threadMain() = 0;

    OwnedDList queue;
    std::atomic<int> budget_{0};
    int budgetPerFrame_;

private:
    // Queues the mesh loads the orders need at loader A, then the builds at loader B, each under
    // its lock once; with countBuilds instanceCounter is raised by the number of orders.
    static void queueBuilds(const std::vector<InstanceOrder>& orders, std::atomic<int>* meshCounter,
                            std::atomic<int>* instanceCounter, bool countBuilds);

    std::thread thread_;
};

extern MeshLoader* loaderA;
extern InstanceLoader* loaderB;
