/*
 * Fills in the fixed arguments of the base class's speech and journal calls, so that a script
 * passes little more than a speaker and a text.
 */
#include "talk/dialogues/ScriptedDialogue.h"

#include "npc/NPCRecord.h"

void ScriptedDialogue::says(int npc, const char* text, std::int32_t gesture)
{
    say(makeLine(getNpcRecord(npc), text, -1, 0), gesture, 0, 0, 1, 100);
}

void ScriptedDialogue::saysUnstaged(int npc, const char* text, bool positional, std::int32_t gesture)
{
    sayUnstaged(makeLine(getNpcRecord(npc), text, -1, 0), gesture, 0, positional ? 1 : 0, 100);
}

void ScriptedDialogue::reply(std::int32_t next, const char* text, std::int32_t gesture)
{
    // The gesture travels inside the line here, whereas says and saysUnstaged build the line with
    // -1 and hand the gesture to the speech call.
    choices.addChoice(next).setChoiceLine(makeLine(avatarRecord(), text, gesture, 0));
}

void ScriptedDialogue::journalOnce(int guard, const char* text)
{
    addJournalEntryOnce(guard, makeUiLine(text), false);
}

void ScriptedDialogue::journal(const char* text)
{
    addJournalEntry(makeUiLine(text), false);
}
