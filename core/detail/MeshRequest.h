#pragma once
// A node of loader A's queue, owned by the queue until the loader takes it.

#include "core/DList.h"

#include <atomic>

class Event;
class MeshSlot;

struct MeshRequest : DList {
    enum class Action { Load, Stop, Flush };

    Action action = Action::Load;
    MeshSlot* slot = nullptr;
    int meshId = 0;
    Event* doneEvent = nullptr;
    // Synchronous: outside the budget and queued at the head.
    bool urgent = false;
    // Decreased under the mesh queue lock when the request is done.
    std::atomic<int>* counter = nullptr;
    std::atomic<int>* secondCounter = nullptr;
};
