/*
 * Starts the activity of a given type for an NPC. The two hold types succeed without making an
 * activity; the others need a row in the master table.
 */
#include "npc/MasterActivityFactory.h"

#include "npc/ActivityWorld.h"
#include "npc/MasterActivity.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"

bool createMasterActivity(int npc, int type)
{
    NPCRecord* record = getNpcRecord(npc);
    if (!record)
        return false;
    if (type == NPCActivityManager::conversationHold)
        return true;
    if (type == NPCActivityManager::combatHold) {
        if (const ActivityWorld& world = ActivityWorld::get(); world.engageCombatant)
            world.engageCombatant(npc, record->activityArg);
        return true;
    }
    if (const MasterRow* row = MasterActivity::rowForType(type)) {
        new MasterActivity(npc, *row);
        return true;
    }
    // Cleared so the record does not go on naming an activity that was never made.
    record->activityType = 0;
    return false;
}
