#pragma once
// Richter (NPC 281), one of the thieves of the staff cave: he never speaks; he fights when Byron
// turns on the avatar.

#include "talk/dialogues/SilentConversationProcess.h"

class RichterConversationProcess : public SilentConversationProcess {
public:
    static constexpr int Npc = 281;

    RichterConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : SilentConversationProcess("RichterConversationProcess", Npc, item, other, a, b)
    {
    }
};
