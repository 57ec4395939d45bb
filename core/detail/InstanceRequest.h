#pragma once
// A node of loader B's queue, owned by the queue until the loader takes it. Its mesh reference
// keeps the mesh from ageing out until the request is deleted.

#include "core/DList.h"
#include "core/MeshRef.h"

#include <atomic>

class Element;
class Event;

struct InstanceRequest : DList {
    enum class Action { Build, Stop, Flush };

    Action action = Action::Build;
    Element** target = nullptr;
    int appearanceId = 0;
    Event* doneEvent = nullptr;
    bool urgent = false;
    std::atomic<int>* counter = nullptr;
    // 1 while the mesh is still being loaded by loader A.
    std::atomic<int> meshPending{0};
    MeshRef mesh;
};
