#pragma once
// Davey (NPC 182), a ghost of the drowned crew: he speaks only in Captain Bill's talk; his own
// talk ends at once.

#include "talk/dialogues/SilentConversationProcess.h"

class DaveyConversationProcess : public SilentConversationProcess {
public:
    static constexpr int Npc = 182;

    DaveyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : SilentConversationProcess("DaveyConversationProcess", Npc, item, other, a, b)
    {
    }
};
