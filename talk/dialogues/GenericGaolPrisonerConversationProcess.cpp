/*
 * Relies wholly on the inherited step; with both remark lists left empty, every entry state ends
 * without a line.
 */
#include "talk/dialogues/GenericGaolPrisonerConversationProcess.h"

GenericGaolPrisonerConversationProcess::GenericGaolPrisonerConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                               std::int32_t b)
    : GenericConversationProcess("GenericGaolPrisonerConversationProcess", Npc, item, other, a, b)
{
}
