#pragma once
// Runs the NPCs' daily schedules (ActivityScheduleTable) by the schedule minute: sixteen scheduled
// NPCs a frame in rotation, plus an immediate step for any NPC whose ScheduleDirty flag asks for
// one. It starts master activities, pending and default activities, holds NPCs for conversations
// (activity type 0xfffe) and combat (0xffff) and releases them, fires the "Avatar approached" (2)
// and "Avatar left" (3) talk events on crossings of an NPC's trigger distances, and makes idle
// townsfolk glance at each other every three seconds. The running state of each NPC's schedule
// lives in its NPC record; nothing here is saved.
//
// With Q7_LOG the manager logs "schedule: NPC <n> activity <type> at <hhmm>" when a schedule
// starts an activity.

#include <cstdint>

class ActivityScheduleTable;
class NPCRecord;
struct ScheduleRecord;

class NPCActivityManager {
public:
    static constexpr std::uint16_t conversationHold = 0xfffe;
    static constexpr std::uint16_t combatHold = 0xffff;
    // Instructions one runSchedule carries out at most: a GotoLabel loop without a stopping
    // instruction ends there.
    static constexpr int instructionLimit = 256;
    static constexpr std::int32_t glanceInterval = 3000;

    explicit NPCActivityManager(ActivityScheduleTable& table);

    // The per-frame step.
    void update();
    // Cursor and glance timer back to 0 (a game starts or is loaded).
    void reset();

    // Advances one NPC's schedule.
    void scheduleStep(int npc);
    // Starts a master activity now (seconds 0: unlimited); true when it started or already runs.
    bool startActivity(int npc, int type, int seconds, int arg);
    // With no activity and no unpaused highway walk: the pending activity, else the default one.
    void startPendingOrDefault(int npc);
    bool startPendingActivity(int npc);
    // Trigger commands and Call: replace the top of the schedule stack, or push a record.
    void setScheduleRecord(int npc, int id);
    void callScheduleRecord(int npc, int id);
    // A highway walk of the NPC ended: its schedule goes on after the walk.
    void continueSchedule(int npc);
    void holdForCombat(int npc, int arg);
    // Ends the NPC's combat hold, pending or running (its timers cleared), and unpauses its highway
    // walk; works without a manager (the combat system calls it when a fight ends).
    static void releaseCombatHold(int npc);
    void endCurrentActivity(NPCRecord& record);
    void useNearestItemOfType(int npc, int type);
    void pollNpc(int npc);
    static void clearActivityTimers(NPCRecord& record);
    // The schedule minute of the clock now (0 counted as 1).
    std::uint16_t currentScheduleMinute() const;
    void checkAvatarApproach(int npc);
    void chooseGlance();

    std::int32_t cursor() const;
    std::int32_t glanceTimer() const { return glanceTimer_; }
    void resetGlanceTimer() { glanceTimer_ = 0; }

private:
    const ScheduleRecord* findRecord(int npc, int id) const;
    bool windowChanged(int npc, const ScheduleRecord& record);
    void runSchedule(int npc, const ScheduleRecord& record, bool wrapAllowed);
    // Pop, Jump and Call: the new top record placed, the running activity ended, the NPC marked
    // for a step in this frame's full pass.
    void enterTopRecord(int npc);
    void pop(int npc);
    void stopHighwayWalk(int npc, NPCRecord& record);
    void fullPassStep(int npc, NPCRecord& record);

    ActivityScheduleTable& table_;
    std::int32_t glanceTimer_ = 0;
};

// Published by the schedule table that owns it; null while none exists.
extern NPCActivityManager* npcActivityManager;

// A conversation holds the NPC (pending type 0xfffe) and releases it again.
void suspendNpcActivity(int npc);
void resumeNpcActivity(int npc);
// Whether an NPC walks a highway without a pause.
bool onUnpausedHighway(const NPCRecord& record);
