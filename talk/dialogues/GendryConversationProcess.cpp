/*
 * Passes no remark lists, so the inherited step ends entries 1 and 2 without a line.
 */
#include "talk/dialogues/GendryConversationProcess.h"

GendryConversationProcess::GendryConversationProcess(Item* item, Item* other, std::int32_t a,
                                                     std::int32_t b)
    : GenericConversationProcess("GendryConversationProcess", Npc, item, other, a, b)
{
}
