#pragma once
// The second skeleton of Scornhold (NPC 263): silent; it speaks only in the first skeleton's talk.

#include "talk/dialogues/SilentConversationProcess.h"

class Skeleton2ConversationProcess : public SilentConversationProcess {
public:
    static constexpr int Npc = 263;

    Skeleton2ConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : SilentConversationProcess("Skeleton2ConversationProcess", Npc, item, other, a, b)
    {
    }
};
