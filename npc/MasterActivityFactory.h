#pragma once
// Turns an activity type (of a schedule instruction, a default or pending activity, a script) into
// the master activity of that type for an NPC.

// True when the type was handled: a master of the type was made for the NPC; 0xfffe (the
// conversation hold) makes nothing; 0xffff (the combat hold) makes the NPC's combatant engage. Any
// other type clears NPCRecord::activityType and answers false.
bool createMasterActivity(int npc, int type);
