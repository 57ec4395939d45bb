#pragma once
// The mesh cache: one slot per mesh (appearance) id 0 to 7999. A slot's data is loaded by loader
// A into its block pool and stays while referenced (MeshRef); unreferenced, it ages one step per
// serviced frame and is released after the dead time. data and the sizes are written under the
// mesh loader's queue lock; refCount and age may be read without it.

#include <atomic>
#include <cstdint>

class MeshSlot {
public:
    static constexpr int Count = 8000;

    // Loads the slot's mesh synchronously through loader A (ahead of queued requests) and answers
    // its data; null for a slot outside the table, without loader A, or when the mesh has no
    // stored data.
    void* fetch();
    // The table index, or -1 for a slot outside the table.
    int index() const;

    std::atomic<void*> data{nullptr};
    std::atomic<std::int32_t> refCount{0};
    // Frames since the last reference was dropped.
    std::atomic<std::int32_t> age{0};
};

extern MeshSlot meshSlots[MeshSlot::Count];
// Bytes of each slot's loaded data, 0 when none.
extern std::int32_t meshSizes[MeshSlot::Count];
// Where every MeshRef points before it is set; its refCount counts those references.
extern MeshSlot emptyMeshSlot;
