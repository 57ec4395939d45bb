#pragma once
// The NPC schedules read from activity.flx (entry n is NPC n's schedule) and their per-frame
// update, which steps through NPCs 0 to 351, sixteen per call. The table reads the schedules and
// answers the time windows of their instructions; its NPCActivityManager runs them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "npc/ScheduleRecord.h"

class FlexFile;
class NPCActivityManager;

class ActivityScheduleTable {
public:
    static constexpr std::int32_t scheduledNpcCount = 352;
    static constexpr std::int32_t npcsPerUpdate = 16;
    static constexpr const char* archiveName = "activity.flx";

    // Without a path no archive is read and no NPC has a schedule. A missing archive is reported
    // and left uncreated: NPCs then run without schedules. An archive that exists but does not open
    // leaves the table unpublished (isOpen false).
    explicit ActivityScheduleTable(const std::string& archivePath = {});
    ~ActivityScheduleTable();
    ActivityScheduleTable(const ActivityScheduleTable&) = delete;
    ActivityScheduleTable& operator=(const ActivityScheduleTable&) = delete;

    bool isOpen() const { return open_; }

    // The per-frame step of the activity manager, over the next sixteen NPCs.
    void update();
    // Starts the schedule update again at NPC 0.
    void resetRoundRobin();

    std::int32_t roundRobinNpc() const { return roundRobinNpc_; }
    // The NPC whose turn it is; the cursor moves on (after 351 comes 0).
    std::int32_t takeRoundRobinNpc();
    // The manager that runs the schedules; published with the table.
    NPCActivityManager& manager() { return *manager_; }

    // Reads every present entry of the archive again, replacing each NPC's list.
    void reloadSchedules();
    // Reads entry npc of the archive into its list; false (list emptied, logged) when it cannot be
    // read or is damaged.
    bool loadSchedule(int npc);
    // Parses an entry's stored bytes into npc's list: uint32 record count, uint32 byte size, the
    // records. No bytes, a count or a size of 0 mean no schedule. A size or records running past
    // the bytes, or fewer records than counted, refuse the entry: false, the list emptied, logged.
    bool setSchedule(int npc, std::span<const std::uint8_t> bytes);

    // npc's records in stored order; empty for an NPC without a schedule or outside 0..351.
    const std::vector<ScheduleRecord>& schedule(int npc) const;
    // The first of npc's records with that id; null for id 0 or none.
    const ScheduleRecord* findScheduleRecord(int npc, std::uint8_t id) const;

    // The schedule minute of a time of day in clock units (9000 a minute), minute 0 counted as 1.
    static std::uint16_t scheduleMinute(std::uint32_t timeOfDay);
    // Whether minute lies in the window from start to end: equal ends hold only that minute, a
    // start after the end wraps over midnight.
    static bool inWindow(std::uint16_t start, std::uint16_t end, std::uint16_t minute);
    // The first timed instruction of record whose window holds minute, a window with equal ends
    // holding every minute; -1 when none does.
    static int entryForMinute(const ScheduleRecord& record, std::uint16_t minute);

private:
    std::int32_t roundRobinNpc_ = 0;
    std::int32_t roundRobinState_ = 0;
    bool open_ = false;
    // Reports entry npc of the archive as damaged: fault says how; the NPC has no schedule.
    void entryRefused(int npc, const std::string& fault) const;

    std::string archivePath_;
    std::unique_ptr<FlexFile> archive_;
    std::unique_ptr<NPCActivityManager> manager_;
    std::vector<std::vector<ScheduleRecord>> schedules_;
};

// Published by the constructor; null while none exists.
extern ActivityScheduleTable* activitySchedules;
