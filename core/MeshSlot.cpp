/*
 * Defines the slot tables and turns a slot's address into its mesh id, which fetch sends to loader
 * A in an urgent request before blocking until done is signalled.
 */
#include "core/MeshSlot.h"

#include "core/MeshLoader.h"
#include "core/detail/MeshRequest.h"

#include <functional>

MeshSlot meshSlots[MeshSlot::Count];
std::int32_t meshSizes[MeshSlot::Count];
MeshSlot emptyMeshSlot;

int MeshSlot::index() const
{
    // std::less orders unrelated pointers too, where the built-in < promises nothing for a slot
    // outside the array.
    const std::less<const MeshSlot*> before;
    if (before(this, meshSlots) || !before(this, meshSlots + Count))
        return -1;
    return static_cast<int>(this - meshSlots);
}

void* MeshSlot::fetch()
{
    const int id = index();
    if (id < 0) {
        data = nullptr;
        return nullptr;
    }
    if (!loaderA)
        return data;
    Event done;
    auto* request = new MeshRequest;
    request->slot = this;
    request->meshId = id;
    request->doneEvent = &done;
    request->urgent = true;
    loaderA->enqueue(request, true);
    // The request points at done on this stack, so returning before the signal would leave it
    // dangling.
    done.wait();
    return data;
}
