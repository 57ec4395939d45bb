#pragma once
// Linda (NPC 147), Janus's friend, on her own: a greeting.

#include "talk/dialogues/OneRemarkConversationProcess.h"

class LindaConversationProcess : public OneRemarkConversationProcess {
public:
    static constexpr int Npc = 147;

    LindaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
        : OneRemarkConversationProcess("LindaConversationProcess", Npc, item, other, a, b)
    {
    }

protected:
    const char* remark() override;
};
