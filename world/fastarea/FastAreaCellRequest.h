#pragma once
// One cell load in flight: the element builds of the cell's items queued at loader B (after their
// mesh loads at loader A). The loaders lower the two counters under their own locks; the main
// thread reads them without one and raises pendingElementBuilds under loader B's lock. Owned by
// the fast area's request lists; must not move while loader work may name its counters.

#include <atomic>

struct FastAreaCell;

struct FastAreaCellRequest {
    // The cell's coordinates as the refresh pass saw them (not folded on wrapping maps).
    int column = 0;
    int row = 0;
    FastAreaCell* cell = nullptr;
    // x-y distance from the cell centre to the view's target, set when the lists are processed.
    float distance = 0.0f;
    std::atomic<int> pendingMeshLoads{0};
    std::atomic<int> pendingElementBuilds{0};
};
