#pragma once
// Loader A: reads meshes from the registered mesh source into its block pool and stores them in
// the mesh slots. Published as loaderA by BackgroundLoader::startMeshLoader.

#include "core/BackgroundLoader.h"
#include "core/BlockPool.h"

#include <atomic>
#include <cstdint>

class MeshLoader : public BackgroundLoader {
public:
    // Makes the pool and clears every mesh slot; the thread is started by the caller.
    MeshLoader(std::int32_t poolSize, int budgetPerFrame);
    ~MeshLoader() override;

    static void setSource(MeshSource* source);

    // Ages unreferenced meshes by one frame; those older than deadTime go back to the pool's
    // cached list. Updates the loaded counts.
    void ageMeshes(int deadTime);
    // Clears the slots after the thread ended, freeing heap fall-backs.
    void freeMeshes();
    // Unhooks queued loads from loader B's request whose meshPending is pending (every request
    // of loader B for null). A load already taken is not affected: flush() waits for it.
    void detachInstanceRequests(std::atomic<int>* pending);

    // Guarded by lock.
    BlockPool pool;
    // Meshes loaded and their bytes at the last service, for the frame metrics.
    std::atomic<int> loadedMeshCount{0};
    std::atomic<std::int64_t> loadedMeshBytes{0};

private:
    DList* makeControlRequest(bool stop, Event* done) override;
    void threadMain() override;
    void load(int meshId, bool urgent);
};
