#pragma once
// Where loader A reads meshes from (the appearance archive). Every call is made with
// appearanceArchiveLock held, from loader A's thread.

#include <cstdint>
#include <mutex>

class MeshSource {
public:
    virtual ~MeshSource() = default;
    // Stored bytes of the mesh's archive entry; 0 or -1 when there is none.
    virtual std::int32_t entrySize(int meshId) = 0;
    // Bytes the loaded mesh needs; 0 when it cannot be loaded.
    virtual std::int32_t loadSize(int meshId) = 0;
    // Reads the mesh into size bytes at destination; false when the read failed.
    virtual bool readMesh(int meshId, void* destination, std::int32_t size) = 0;
};

// Guards every read of the appearance archive, by the loaders and by the main thread.
extern std::mutex appearanceArchiveLock;
