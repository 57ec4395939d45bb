/*
 * Differs from its sibling in class name and NPC number; the inherited step finds empty lists and
 * ends.
 */
#include "talk/dialogues/GenericGhost2ConversationProcess.h"

GenericGhost2ConversationProcess::GenericGhost2ConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                   std::int32_t b)
    : GenericConversationProcess("GenericGhost2ConversationProcess", Npc, item, other, a, b)
{
}
