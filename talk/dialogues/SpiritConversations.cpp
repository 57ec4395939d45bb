#include "talk/dialogues/SpiritConversations.h"

#include "talk/dialogues/DurirGhostConversationProcess.h"
#include "talk/dialogues/ZirezuvConversationProcess.h"

#include <new>

Process* startSpiritConversation(int npc, Item* spirit, Item* listener)
{
    ConversationProcess* talk = nullptr;
    if (npc == DurirGhostConversationProcess::Npc)
        talk = DurirGhostConversationProcess::startFromRitual(spirit, listener);
    else if (npc == ZirezuvConversationProcess::Npc)
        talk = new (std::nothrow) ZirezuvConversationProcess(spirit, listener, 0, 0);
    // A talk that failed at its start wakes no waiter: the ritual goes on without it.
    if (talk && talk->hasFlag(Process::FlagTerminated))
        return nullptr;
    return talk;
}
