/*
 * Adds no lines or step of its own; the empty default lists make the inherited step end silently.
 */
#include "talk/dialogues/GenericGhost1ConversationProcess.h"

GenericGhost1ConversationProcess::GenericGhost1ConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                   std::int32_t b)
    : GenericConversationProcess("GenericGhost1ConversationProcess", Npc, item, other, a, b)
{
}
