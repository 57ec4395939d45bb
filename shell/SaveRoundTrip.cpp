#include "shell/SaveRoundTrip.h"

#include <cstdio>
#include <cstdlib>

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "npc/NPCRecord.h"
#include "shell/GameViewGump.h"
#include "shell/SaveGameManager.h"
#include "shell/ScriptedInput.h"
#include "talk/ConversationProcess.h"
#include "ui/JournalBook.h"

namespace {

std::uint32_t intervalMs = 0;
std::uint32_t lastTrip = 0;
int tripCount = 0;

// Conversations are never saved and a load ends them, so no moment of one, not even its unstaged
// opening lines while the player character still walks free, comes back from a load as it was.
bool conversationRuns()
{
    for (Process* process = firstProcess(-1); process; process = nextProcess())
        if (dynamic_cast<ConversationProcess*>(process))
            return true;
    return false;
}

// The moment lets a player save: the journal's key reaches the game (no talk or script holds the
// avatar, no scripted camera the view), nothing locks saving, no book is open and the player
// character is not dead. The test worlds' own setup (hit points or a journal their character
// files leave out) does not count. A trip also waits for the end of every running conversation.
bool playerCouldSave()
{
    const GameViewGump* view = gameViewGump();
    return view && view->takesPlayerKeys() && SaveGameManager::saveLockCount == 0 && !currentBook &&
           !(npcTable[0].flags & NPCRecord::flagDead) && !conversationRuns();
}

} // namespace

bool SaveRoundTrip::loadFromEnvironment(std::uint32_t now)
{
    setInterval(0, now);
    const char* text = std::getenv("Q7_SAVE_EVERY");
    if (!text || !*text)
        return true;
    unsigned long long ms = 0;
    if (!ScriptedInput::parseWholeNumber(text, MaxIntervalMs, ms) || ms == 0) {
        std::fprintf(stderr, "Q7_SAVE_EVERY %s: not an interval of 1 to %u ms; no round trips\n", text,
                     static_cast<unsigned>(MaxIntervalMs));
        logMessage("Q7_SAVE_EVERY %s: not an interval of 1 to %u ms; no round trips", text,
                   static_cast<unsigned>(MaxIntervalMs));
        return false;
    }
    setInterval(static_cast<std::uint32_t>(ms), now);
    logMessage("Q7_SAVE_EVERY: a save and load every %u ms", static_cast<unsigned>(ms));
    return true;
}

void SaveRoundTrip::setInterval(std::uint32_t ms, std::uint32_t now)
{
    intervalMs = ms;
    lastTrip = now;
    tripCount = 0;
}

std::uint32_t SaveRoundTrip::interval()
{
    return intervalMs;
}

int SaveRoundTrip::trips()
{
    return tripCount;
}

bool SaveRoundTrip::serve(std::uint32_t now)
{
    if (intervalMs == 0 || now - lastTrip < intervalMs || !playerCouldSave())
        return false;
    lastTrip = now;
    const int trip = ++tripCount;
    if (!SaveGameManager::save(SaveGameManager::ScratchSlot, nullptr, "round trip"))
        logMessage("save: round trip %d at %u ms failed: the save", trip, static_cast<unsigned>(now));
    else if (!SaveGameManager::load(SaveGameManager::ScratchSlot))
        logMessage("save: round trip %d at %u ms failed: the load", trip, static_cast<unsigned>(now));
    else
        logMessage("save: round trip %d at %u ms", trip, static_cast<unsigned>(now));
    return true;
}
