#pragma once
// A counted reference to a mesh slot with a word of the holder's. Constructed pointing at the
// empty slot; destroying it drops the reference (any thread).

#include <cstdint>

class MeshSlot;

class MeshRef {
public:
    MeshRef();
    ~MeshRef();
    MeshRef(const MeshRef&) = delete;
    MeshRef& operator=(const MeshRef&) = delete;

    // Refers to the slot of meshId; an id outside 0 to 7999 refers to the empty slot.
    void setSlot(int meshId, std::uint32_t value);
    // Drops the old slot's reference and takes one on slot (its age restarts at 0).
    void set(MeshSlot* slot, std::uint32_t value);

    MeshSlot* slot;
    std::uint32_t value = 0;
};
