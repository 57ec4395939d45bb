/*
 * Each reference holds one count on the slot it points at from construction to destruction; the
 * empty slot stands in for null, so the counting needs no null checks.
 */
#include "core/MeshRef.h"

#include "core/MeshSlot.h"

MeshRef::MeshRef() : slot(&emptyMeshSlot)
{
    ++emptyMeshSlot.refCount;
}

MeshRef::~MeshRef()
{
    --slot->refCount;
}

void MeshRef::setSlot(int meshId, std::uint32_t newValue)
{
    set(meshId >= 0 && meshId < MeshSlot::Count ? &meshSlots[meshId] : &emptyMeshSlot, newValue);
}

void MeshRef::set(MeshSlot* newSlot, std::uint32_t newValue)
{
    if (!newSlot)
        newSlot = &emptyMeshSlot;
    --slot->refCount;
    ++newSlot->refCount;
    newSlot->age = 0;
    slot = newSlot;
    value = newValue;
}
