/*
 * Gives the base conversation its data and adds no steps of its own: the NPC number, an empty list
 * and the taunts below.
 */
#include "talk/dialogues/GenericScaleguardConversationProcess.h"

namespace {

// The array states no size, so a taunt can be added without changing a count in this file.
constexpr const char* onApproach[] = {
    "So the false prophet walks among us at last.",
    "The queen will pay well for your head, Avatar.",
    "Turn back, Avatar, while you still have legs to run on.",
    "I know that face. Zeroriri's scales will shine on your bones.",
    "Look, the great Avatar, come to die in our mines.",
    "Your virtues mean nothing down here, Avatar.",
};

} // namespace

GenericScaleguardConversationProcess::GenericScaleguardConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                           std::int32_t b)
    : GenericConversationProcess("GenericScaleguardConversationProcess", Npc, item, other, a, b, {}, onApproach)
{
}
