/*
 * Ties one NPC number to the generic talk without overriding its step.
 */
#pragma once
// A wandering ghost: silent.

#include "talk/dialogues/GenericConversationProcess.h"

class GenericGhost1ConversationProcess : public GenericConversationProcess {
public:
    static constexpr int Npc = 66;

    GenericGhost1ConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);
};
