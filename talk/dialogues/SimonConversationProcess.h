#pragma once
// Simon (NPC 119): a silent NPC of the capital.

#include "talk/dialogues/SilentConversationProcess.h"

class SimonConversationProcess : public SilentConversationProcess {
public:
    static constexpr int Npc = 119;

    SimonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : SilentConversationProcess("SimonConversationProcess", Npc, item, other, a, b)
    {
    }
};
