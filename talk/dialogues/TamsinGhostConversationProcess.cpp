/*
 * Speaks three fixed lines in state 1 and ends, with no replies, no flags read or set and nothing
 * to remember, so each talk plays the same; other states are refused with false.
 */
#include "talk/dialogues/TamsinGhostConversationProcess.h"

TamsinGhostConversationProcess::TamsinGhostConversationProcess(Item* item, Item* other, std::int32_t a,
                                                               std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("TamsinGhostConversationProcess");
    init({Npc});
}

bool TamsinGhostConversationProcess::step(std::int32_t current)
{
    if (current != 1)
        return false;
    NPCRecord* ghost = getParticipant(0);
    speak(ghost, "I am no longer a Scaleguard, Avatar.");
    speak(ghost, "I am ashamed of what the corruption made of me.");
    speak(ghost, "Thank thee for freeing me. I will not keep thee.");
    end();
    return true;
}
