#pragma once
// The master activities whose choice of leaf is fixed by their row of the master table: a single
// leaf made again whenever the last one ended (Stand, Loiter, Wander, ...), or one leaf only
// (Gesture, TouchGetPutItem), after which the master ends. The row is found by procType, so a
// loaded master takes the same row as the one saved.

#include "npc/ActivityCoordinator.h"

#include <cstdint>

class ActivityBase;

struct MasterRow {
    using LeafMaker = ActivityBase* (*)(int npc, int variant);

    std::uint16_t activityType = 0;
    const char* className = nullptr;
    std::int32_t procType = 0;
    bool oneShot = false;
    std::int32_t variant = 0;
    LeafMaker makeLeaf = nullptr;
};

class MasterActivity : public ActivityCoordinator {
public:
    // For the save-game factory: the row of procType (none: a master that makes no leaf).
    explicit MasterActivity(std::int32_t procType);
    MasterActivity(int npc, const MasterRow& row);

    void startNext() override;

    // The row of an activity type, or of a procType; null when none.
    static const MasterRow* rowForType(int activityType);
    static const MasterRow* rowForProcType(std::int32_t procType);

private:
    void applyRow(const MasterRow* row);

    const MasterRow* row_ = nullptr;
};
