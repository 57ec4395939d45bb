/*
 * Decides which activity, highway walk or hold an NPC is in. update takes some NPCs in rotation
 * through scheduleStep, then sends those on a map through fullPassStep, which serves ScheduleDirty
 * and pending requests. scheduleStep finds the record on top of the NPC's schedule stack and hands
 * it to runSchedule, which carries out entries until one starts something or has to wait. A
 * request written to pendingActivityType waits there while another activity runs. The schedule
 * state lies in npcTable, so the hold and release functions need no manager.
 */
#include "npc/NPCActivityManager.h"

#include "core/CrashBox.h"
#include "npc/ActivityScheduleTable.h"
#include "npc/ActivityWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/HighwayManager.h"
#include "npc/MasterActivityFactory.h"
#include "npc/NPCRecord.h"
#include "npc/ScheduleRecord.h"
#include "world/Item.h"

NPCActivityManager* npcActivityManager = nullptr;

namespace {

// First record past the scheduled NPCs; update adds it to the rotation's number to reach the
// others.
constexpr int runtimeBase = ActivityScheduleTable::scheduledNpcCount;

bool isHold(std::uint32_t type)
{
    return type == NPCActivityManager::conversationHold || type == NPCActivityManager::combatHold;
}

Item* shownBody(const NPCRecord& record)
{
    Item* body = record.getItem();
    return Item::isLive(body) && (body->flags() & Item::flagShown) ? body : nullptr;
}

// Body shown in the fast area and the NPC on the current map.
Item* bodyHere(const NPCRecord& record)
{
    Item* body = shownBody(record);
    return body && record.mapNumber == ActivityWorld::get().map() ? body : nullptr;
}

ScheduleOp opOf(const ScheduleEntry& entry)
{
    return static_cast<ScheduleOp>(entry.op);
}

// Clock digits for the log: minute 605 gives 10 * 100 + 5 = 1005, and 425 gives 705, which %04d
// prints as 0705.
int hhmm(std::uint16_t minute)
{
    return minute / 60 * 100 + minute % 60;
}

} // namespace

// A paused walk answers false although OnHighway stays set, which lets a hold start in the middle
// of a walk.
bool onUnpausedHighway(const NPCRecord& record)
{
    return (record.flags & NPCFlag::OnHighway) && !(record.stateFlags & NPCStateFlag::HighwayPaused);
}

NPCActivityManager::NPCActivityManager(ActivityScheduleTable& table) : table_(table) {}

std::int32_t NPCActivityManager::cursor() const
{
    return table_.roundRobinNpc();
}

void NPCActivityManager::reset()
{
    table_.resetRoundRobin();
}

std::uint16_t NPCActivityManager::currentScheduleMinute() const
{
    const ActivityWorld& world = ActivityWorld::get();
    return ActivityScheduleTable::scheduleMinute(world.timeOfDay ? world.timeOfDay() : 0);
}

// Sets the timers to 0, unlike the -1 that startActivity writes for no time limit. activityType
// stays, so a caller that needs the activity gone at once has to clear it too.
void NPCActivityManager::clearActivityTimers(NPCRecord& record)
{
    record.activityTimer = 0;
    record.leafActivityTimer = 0;
}

void NPCActivityManager::update()
{
    for (int i = 0; i < ActivityScheduleTable::npcsPerUpdate; ++i) {
        // One rotation number serves two NPCs: scheduled NPC c and, where the table reaches that
        // far, record c + runtimeBase, which has only its pending or default activity to start.
        const int c = table_.takeRoundRobinNpc();
        if (c + runtimeBase < NPCRecord::tableSize) {
            NPCRecord& copy = npcTable[c + runtimeBase];
            copy.stateFlags &= ~NPCStateFlag::ScheduleDirty;
            // 1 is a marker here, not a place in a store: NPCDataManager::bodyItem looks up only
            // offsets above 1.
            if (copy.bodyItemOffset == 1 && copy.activityType == 0 && !(copy.flags & NPCFlag::OnHighway))
                startPendingOrDefault(c + runtimeBase);
        }
        scheduleStep(c);
    }
    // Done before the full pass, so that a combat hold these two records took in an earlier frame
    // does not count as a running activity there.
    if (npcTable[0].activityType == combatHold)
        npcTable[0].activityType = 0;
    if (npcTable[185].activityType == combatHold)
        npcTable[185].activityType = 0;
    npcTable[92].creatureType = -1;

    for (int n = 0; n < NPCRecord::tableSize; ++n) {
        NPCRecord& record = npcTable[n];
        if (record.mapNumber != 0)
            fullPassStep(n, record);
    }

    glanceTimer_ += static_cast<std::int32_t>(ActivityWorld::get().stepMs());
    // The remainder is dropped, not carried over: with steps of 50 ms the timer fires at 3050 and
    // starts again from 0.
    if (glanceTimer_ > glanceInterval) {
        glanceTimer_ = 0;
        chooseGlance();
    }
}

void NPCActivityManager::fullPassStep(int n, NPCRecord& record)
{
    // A flag set in the rotation just before is served in the same frame. One that scheduleStep
    // sets again during this call stays for a later step.
    if (record.stateFlags & NPCStateFlag::ScheduleDirty) {
        if (n < runtimeBase) {
            scheduleStep(n);
        } else {
            record.stateFlags &= ~NPCStateFlag::ScheduleDirty;
            if (record.activityType == 0 && !(record.flags & NPCFlag::OnHighway))
                startPendingOrDefault(n);
        }
    }
    if (!record.isAvailable())
        return;
    // With no request waiting only the avatar's distance matters, and an NPC in a hold sends no
    // approach events.
    if (record.pendingActivityType == 0) {
        if (!isHold(record.activityType))
            checkAvatarApproach(n);
        return;
    }
    // The request may not start over a running activity. activityType is not cleared here, so this
    // branch repeats in later passes until it reads 0.
    if (record.activityType != 0) {
        clearActivityTimers(record);
        if (record.flags & NPCFlag::OnHighway)
            stopHighwayWalk(n, record);
        // A taken time of 0 keeps windowChanged from answering true until runSchedule takes an
        // entry again.
        record.scheduleEntryTime = record.scheduleTakenTime = 0;
        return;
    }
    if (onUnpausedHighway(record)) {
        // A hold only pauses the walk: OnHighway stays set, so the walk can go on after the
        // release. The next pass no longer sees an unpaused walk and starts the hold. Any other
        // request gives the walk up.
        if (isHold(record.pendingActivityType)) {
            record.stateFlags |= NPCStateFlag::HighwayPaused;
            record.activityTimer = 0;
        } else {
            stopHighwayWalk(n, record);
            record.scheduleEntryTime = record.scheduleTakenTime = 0;
        }
        return;
    }
    startPendingActivity(n);
}

void NPCActivityManager::stopHighwayWalk(int npc, NPCRecord& record)
{
    // OnHighway goes first, so a continueSchedule call made while the walk is being stopped does
    // nothing.
    record.flags &= ~NPCFlag::OnHighway;
    record.stateFlags &= ~NPCStateFlag::HighwayPaused;
    if (highwayManager)
        highwayManager->stopWalk(npc);
    record.activityTimer = 0;
}

const ScheduleRecord* NPCActivityManager::findRecord(int npc, int id) const
{
    // Without this range check the cast to eight bits would turn 257 into record 1.
    if (id <= 0 || id > 255)
        return nullptr;
    return table_.findScheduleRecord(npc, static_cast<std::uint8_t>(id));
}

void NPCActivityManager::scheduleStep(int npc)
{
    NPCRecord* found = getNpcRecord(npc);
    if (!found || (found->flags & NPCFlag::Template))
        return;
    NPCRecord& record = *found;
    record.stateFlags &= ~NPCStateFlag::ScheduleDirty;
    if (record.mapNumber == 0)
        return;
    if (!record.isAvailable()) {
        clearActivityTimers(record);
        return;
    }
    // A request or a hold goes before the schedule, which keeps its place and is looked at again
    // after the release.
    if (record.pendingActivityType != 0 || isHold(record.activityType))
        return;
    const auto startDefault = [&] {
        if (record.activityType == 0 && !onUnpausedHighway(record) && record.defaultActivityType != 0)
            startActivity(npc, record.defaultActivityType, 0, record.defaultActivityArg);
    };
    const std::vector<ScheduleRecord>& list = table_.schedule(npc);
    if (list.empty()) {
        startDefault();
        return;
    }
    // Values out of range would index past the stack or the entries, so the schedule starts over
    // from its lowest level.
    if (record.scheduleDepth >= 8 || record.scheduleEntry >= ScheduleRecord::maxEntries) {
        record.scheduleDepth = 0;
        record.scheduleEntry = 0;
    }
    const ScheduleRecord* current = findRecord(npc, record.scheduleStack[record.scheduleDepth]);
    // The id on top of the stack names no record, so the NPC falls back to record 1. That has to
    // be the first of the list; otherwise only the default activity is left.
    if (!current) {
        record.scheduleDepth = 0;
        record.scheduleStack[0] = 1;
        record.scheduleEntry = 0;
        current = &list.front();
        if (current->id != 1) {
            startDefault();
            return;
        }
    }
    if (current->entryCount == 0 || current->entries[0].isEnd()) {
        startDefault();
        return;
    }
    // windowChanged has already moved scheduleEntry. If an activity is running, only its timers
    // are cleared here, and the new entry runs in a later step, once activityType is 0.
    if (windowChanged(npc, *current))
        endCurrentActivity(record);
    if (record.activityType == 0 && !(record.flags & NPCFlag::OnHighway))
        runSchedule(npc, *current, false);
}

// Answers true when the window of the last entry taken has passed and the record has an entry for
// the present minute, and then also moves scheduleEntry to it. An entry taken at 480 with its
// window ending at 720 is kept at 600; at 725 entryForMinute picks the next. A taken time of 0
// means no entry is in force, and equal times are kept without a window check.
bool NPCActivityManager::windowChanged(int npc, const ScheduleRecord& record)
{
    NPCRecord& r = npcTable[npc];
    if (!record.hasTimes || r.scheduleTakenTime == 0)
        return false;
    const std::uint16_t m = currentScheduleMinute();
    if (r.scheduleTakenTime == r.scheduleEntryTime
        || ActivityScheduleTable::inWindow(r.scheduleTakenTime, r.scheduleEntryTime, m))
        return false;
    const int entry = ActivityScheduleTable::entryForMinute(record, m);
    if (entry < 0)
        return false;
    r.scheduleEntry = static_cast<std::uint8_t>(entry);
    return true;
}

// Carries out entries from scheduleEntry on. wrapAllowed lets the run start again from entry 0
// once when it meets the end; without it the run stops there, and the next step begins at the top.
void NPCActivityManager::runSchedule(int npc, const ScheduleRecord& record, bool wrapAllowed)
{
    NPCRecord& r = npcTable[npc];
    if (!r.isAvailable()) {
        clearActivityTimers(r);
        return;
    }
    const std::uint16_t m = currentScheduleMinute();
    const ActivityWorld& world = ActivityWorld::get();
    bool mayWrap = wrapAllowed;
    for (int executed = 0; executed < instructionLimit; ++executed) {
        const int pc = r.scheduleEntry;
        // A record of 32 instructions without an end instruction ends after its last.
        if (pc >= record.entryCount || record.entries[static_cast<std::size_t>(pc)].isEnd()) {
            r.scheduleTakenTime = 0;
            r.scheduleEntry = 0;
            if (!mayWrap)
                return;
            mayWrap = false;
            continue;
        }
        const ScheduleEntry& entry = record.entries[static_cast<std::size_t>(pc)];
        const std::uint16_t windowEnd = record.windowEnd[static_cast<std::size_t>(pc)];
        // An entry with start minute 0 is not bound to a time. For another whose window is not
        // open, scheduleEntry stays on it, so later steps try it again while the pending or
        // default activity fills the wait.
        if (entry.startMinute != 0 && !ActivityScheduleTable::inWindow(entry.startMinute, windowEnd, m)) {
            if (r.activityType != 0 || onUnpausedHighway(r))
                return;
            if (r.pendingActivityType != 0)
                startPendingActivity(npc);
            else if (r.defaultActivityType != 0)
                startActivity(npc, r.defaultActivityType, 0, r.defaultActivityArg);
            return;
        }
        // Moved on before the instruction runs: Jump, Call and GotoLabel overwrite it, and after a
        // walk continueSchedule resumes behind this entry.
        r.scheduleEntry = static_cast<std::uint8_t>(pc + 1);
        r.scheduleTakenTime = m;
        r.scheduleEntryTime = windowEnd;
        switch (opOf(entry)) {
        case ScheduleOp::Walk:
        case ScheduleOp::WalkCounted:
            r.flags |= NPCFlag::OnHighway;
            if (highwayManager)
                highwayManager->startWalk(npc, entry.a1, entry.a2, entry.seconds(),
                                          opOf(entry) == ScheduleOp::WalkCounted);
            // The run stops here until continueSchedule is called for the end of the walk.
            return;
        case ScheduleOp::PlaceAtNode:
            if (highwayManager)
                highwayManager->placeAtNode(npc, entry.a1, entry.a2);
            break;
        case ScheduleOp::StartActivity:
            if (startActivity(npc, entry.a1, entry.seconds(), static_cast<std::int16_t>(entry.a2)))
                logMessage("schedule: NPC %d activity %d at %04d", npc, entry.a1, hhmm(m));
            return;
        case ScheduleOp::TalkEvent:
            if (Item* body = shownBody(r); body && world.talkEvent)
                world.talkEvent(body, entry.a1);
            break;
        case ScheduleOp::UseNearestItem:
            useNearestItemOfType(npc, entry.a1);
            break;
        case ScheduleOp::Call:
            callScheduleRecord(npc, entry.a1);
            // Another record may be on top now, so this run must not go on with the old one; the
            // ScheduleDirty flag brings the next step.
            return;
        case ScheduleOp::Return:
            // At depth 0 there is nothing to return to, and the run goes on with the next entry.
            if (r.scheduleDepth > 0) {
                pop(npc);
                return;
            }
            break;
        case ScheduleOp::Trigger:
            if (Item* body = shownBody(r); body && world.triggerItem)
                world.triggerItem(body, entry.a1);
            break;
        case ScheduleOp::Jump:
            setScheduleRecord(npc, entry.a1);
            return;
        case ScheduleOp::GotoLabel:
            // The first matching label wins and the run goes on behind it. If none matches,
            // scheduleEntry already points past the GotoLabel.
            for (int i = 0; i < record.entryCount; ++i) {
                const ScheduleEntry& label = record.entries[static_cast<std::size_t>(i)];
                if (opOf(label) == ScheduleOp::Label && label.a1 == entry.a1) {
                    r.scheduleEntry = static_cast<std::uint8_t>(i + 1);
                    break;
                }
            }
            break;
        default:
            break;
        }
    }
    // scheduleEntry keeps its value, so the next step goes on from there and the frame is not held
    // up by an endless loop.
    logMessage("schedule: NPC %d ran %d instructions without stopping; the run ends", npc, instructionLimit);
}

void NPCActivityManager::enterTopRecord(int npc)
{
    NPCRecord& r = npcTable[npc];
    const ScheduleRecord* top = findRecord(npc, r.scheduleStack[r.scheduleDepth]);
    if (!top)
        return;
    // Called for its effect on scheduleEntry, not for its answer. It has to come before
    // endCurrentActivity, which zeroes the times it reads.
    windowChanged(npc, *top);
    endCurrentActivity(r);
    r.stateFlags |= NPCStateFlag::ScheduleDirty;
}

// Needs a depth above 0. The stack holds record ids but no positions, so the calling record starts
// at entry 0 again, not behind its Call, unless enterTopRecord moves it.
void NPCActivityManager::pop(int npc)
{
    NPCRecord& r = npcTable[npc];
    --r.scheduleDepth;
    r.scheduleEntry = 0;
    enterTopRecord(npc);
}

// An id without a record is stored all the same; the next scheduleStep then falls back to record
// 1.
void NPCActivityManager::setScheduleRecord(int npc, int id)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r)
        return;
    if (r->scheduleDepth >= 8)
        r->scheduleDepth = 0;
    r->scheduleStack[r->scheduleDepth] = static_cast<std::uint8_t>(id);
    r->scheduleEntry = 0;
    enterTopRecord(npc);
}

void NPCActivityManager::callScheduleRecord(int npc, int id)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r)
        return;
    if (r->scheduleDepth >= 8)
        r->scheduleDepth = 0;
    // A record already on the stack is returned to instead of pushed twice: with 1 and 5 stacked,
    // calling 1 goes back to depth 0. Records that call each other therefore do not fill the
    // stack.
    int at = -1;
    for (int i = 0; i <= r->scheduleDepth; ++i) {
        if (r->scheduleStack[i] == static_cast<std::uint8_t>(id)) {
            at = i;
            break;
        }
    }
    if (at >= 0) {
        r->scheduleDepth = static_cast<std::uint8_t>(at);
    } else {
        // Depth 7 is the last usable level, so a further call is ignored and the current record
        // stays on top.
        if (r->scheduleDepth > 6)
            return;
        ++r->scheduleDepth;
    }
    r->scheduleEntry = 0;
    r->scheduleStack[r->scheduleDepth] = static_cast<std::uint8_t>(id);
    enterTopRecord(npc);
}

bool NPCActivityManager::startActivity(int npc, int type, int seconds, int arg)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r)
        return false;
    // The running activity keeps its timer and argument; the new ones are not taken over.
    if (r->activityType == type)
        return true;
    // Milliseconds, so 30 seconds become 30000, and -1 stands for no limit.
    r->activityTimer = seconds == 0 ? -1 : seconds * 1000;
    r->activityType = static_cast<std::uint16_t>(type);
    r->activityArg = static_cast<std::int16_t>(arg);
    // activityType is set before this call because createMasterActivity clears it for a type it
    // does not handle.
    if (bodyHere(*r))
        return createMasterActivity(npc, type);
    // No body is shown on the current map, so the type is taken back and the NPC counts as idle
    // again.
    r->activityType = 0;
    return false;
}

bool NPCActivityManager::startPendingActivity(int npc)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r || !startActivity(npc, static_cast<int>(r->pendingActivityType), 0, r->pendingActivityArg))
        return false;
    // Cleared only after a successful start, so a request that fails for lack of a body is tried
    // again later.
    r->pendingActivityType = 0;
    return true;
}

void NPCActivityManager::startPendingOrDefault(int npc)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r || r->activityType != 0 || onUnpausedHighway(*r))
        return;
    if (r->pendingActivityType != 0)
        startPendingActivity(npc);
    else if (r->defaultActivityType != 0)
        startActivity(npc, r->defaultActivityType, 0, r->defaultActivityArg);
}

void NPCActivityManager::continueSchedule(int npc)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r || !(r->flags & NPCFlag::OnHighway))
        return;
    // Has to go before runSchedule, which would otherwise take the NPC as still walking and start
    // nothing while an entry waits for its time.
    r->flags &= ~NPCFlag::OnHighway;
    if (r->scheduleDepth >= 8 || r->scheduleEntry >= ScheduleRecord::maxEntries)
        return;
    // The wrap lets a record whose last entry is a walk begin again at once.
    if (const ScheduleRecord* top = findRecord(npc, r->scheduleStack[r->scheduleDepth]))
        runSchedule(npc, *top, true);
}

// Only files the request, replacing one already waiting. fullPassStep then winds down the activity
// or pauses the walk and starts the hold.
void NPCActivityManager::holdForCombat(int npc, int arg)
{
    if (NPCRecord* r = getNpcRecord(npc)) {
        r->pendingActivityType = combatHold;
        r->pendingActivityArg = static_cast<std::int16_t>(arg);
    }
}

void NPCActivityManager::releaseCombatHold(int npc)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r)
        return;
    if (r->pendingActivityType == combatHold)
        r->pendingActivityType = 0;
    if (r->activityType == combatHold) {
        clearActivityTimers(*r);
        r->activityType = 0;
    }
    r->stateFlags &= ~NPCStateFlag::HighwayPaused;
}

// Despite clearing the timers and stopping a walk, it leaves activityType and scheduleEntry alone;
// the entry that windowChanged chose survives.
void NPCActivityManager::endCurrentActivity(NPCRecord& record)
{
    if (record.activityType != 0)
        clearActivityTimers(record);
    if (record.flags & NPCFlag::OnHighway)
        stopHighwayWalk(record.getIndex(), record);
    record.scheduleEntryTime = 0;
    record.scheduleTakenTime = 0;
}

void NPCActivityManager::useNearestItemOfType(int npc, int type)
{
    NPCRecord* r = getNpcRecord(npc);
    Item* body = r ? shownBody(*r) : nullptr;
    const ActivityWorld& world = ActivityWorld::get();
    if (!body || !world.useItem)
        return;
    if (Item* found = findNearestItem(body, type, 1280, 512, ActivityQuery::dropDormant, nullptr))
        world.useItem(found, body);
}

// Gives one NPC outside the rotation the step update gives records from runtimeBase on; its
// schedule is not run.
void NPCActivityManager::pollNpc(int npc)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r)
        return;
    r->stateFlags &= ~NPCStateFlag::ScheduleDirty;
    if (r->bodyItemOffset == 1 && r->activityType == 0 && !(r->flags & NPCFlag::OnHighway))
        startPendingOrDefault(npc);
}

void suspendNpcActivity(int npc)
{
    if (NPCRecord* r = getNpcRecord(npc))
        r->pendingActivityType = NPCActivityManager::conversationHold;
}

void resumeNpcActivity(int npc)
{
    NPCRecord* r = getNpcRecord(npc);
    if (!r)
        return;
    // The request and the running hold are tested apart, because the conversation may end before
    // fullPassStep has started the hold. A combat hold in either place stays.
    if (r->pendingActivityType == NPCActivityManager::conversationHold)
        r->pendingActivityType = 0;
    if (r->activityType == NPCActivityManager::conversationHold) {
        NPCActivityManager::clearActivityTimers(*r);
        r->activityType = 0;
    }
    r->stateFlags &= ~NPCStateFlag::HighwayPaused;
}
