/*
 * The step number is neither named nor read: whatever number comes in, the talk ends without a
 * line and the answer is true.
 */
#include "talk/regions/SirReynaldGhostConversationProcess.h"

SirReynaldGhostConversationProcess::SirReynaldGhostConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                       std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SirReynaldGhostConversationProcess");
    init({Npc});
}

bool SirReynaldGhostConversationProcess::step(std::int32_t)
{
    end();
    return true;
}
