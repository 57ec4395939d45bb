#pragma once
// Tommy (NPC 275), Markus's friend, on his own: one line, a lie until the shrine of honesty is
// restored.

#include "talk/dialogues/OneRemarkConversationProcess.h"

class TommyConversationProcess : public OneRemarkConversationProcess {
public:
    static constexpr int Npc = 275;

    TommyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : OneRemarkConversationProcess("TommyConversationProcess", Npc, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};
