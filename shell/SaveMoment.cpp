/*
 * Decides from live state whether this moment allows a save, with one process scan shared by the
 * player's rule, its refusal text and the test seam's rule.
 */
#include "shell/SaveMoment.h"

#include "core/ProcessTable.h"
#include "npc/NPCRecord.h"
#include "shell/GameViewGump.h"
#include "shell/SaveGameManager.h"
#include "talk/ConversationProcess.h"
#include "ui/JournalBook.h"

bool SaveMoment::conversationRuns()
{
    // nextProcess takes no argument, so the walk's position is kept outside this loop.
    for (Process* process = firstProcess(-1); process; process = nextProcess())
        if (dynamic_cast<ConversationProcess*>(process))
            return true;
    return false;
}

bool SaveMoment::playerMaySave()
{
    return SaveGameManager::savingAllowed() && !conversationRuns();
}

std::string SaveMoment::refusal()
{
    return conversationRuns() ? ConversationRefusal : "";
}

bool SaveMoment::seamMaySave()
{
    const GameViewGump* view = gameViewGump();
    // The null test must precede the call through view; the process scan runs only once the other
    // tests pass.
    return view && view->takesPlayerKeys() && SaveGameManager::saveLockCount == 0 && !currentBook &&
           !(npcTable[0].flags & NPCRecord::flagDead) && !conversationRuns();
}
