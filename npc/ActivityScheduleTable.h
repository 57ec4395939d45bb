#pragma once
// The NPC schedules read from activity.flx and their per-frame update, which steps through NPCs
// 0 to 351, sixteen per call. For now it reads no schedules; the update only keeps the round-robin
// index moving.

#include <cstdint>

class ActivityScheduleTable {
public:
    static constexpr std::int32_t scheduledNpcCount = 352;
    static constexpr std::int32_t npcsPerUpdate = 16;

    ActivityScheduleTable();
    ~ActivityScheduleTable();
    ActivityScheduleTable(const ActivityScheduleTable&) = delete;
    ActivityScheduleTable& operator=(const ActivityScheduleTable&) = delete;

    // The per-frame step over the next sixteen NPCs.
    void update();
    // Starts the schedule update again at NPC 0.
    void resetRoundRobin();

    std::int32_t roundRobinNpc() const { return roundRobinNpc_; }

private:
    std::int32_t roundRobinNpc_ = 0;
    std::int32_t roundRobinState_ = 0;
};

// Published by the constructor; null while none exists.
extern ActivityScheduleTable* activitySchedules;
